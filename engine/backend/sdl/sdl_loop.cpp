/*
 * Keeps two clocks apart: acc holds real time not yet turned into logic steps, next the deadline
 * the sleep aims for. Input is pumped before the steps, so they run after the newest events. A
 * pass with drawing off or the window minimised still steps and sleeps, but adds nothing to the
 * returned count.
 */
#include "engine/backend/sdl/sdl_loop.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/backend/sdl/sdl_input.h"
#include "engine/backend/sdl/sdl_stats.h"
#include "engine/backend/sdl/sdl_window_view.h"
#include "engine/core/director.h"

namespace eng {

long runSdlLoop(SdlWindowView& view, SdlInput& input, const SdlLoopOptions& o) {
  Director* d = Director::getInstance();
  SdlStats stats;
  const double freq = static_cast<double>(SDL_GetPerformanceFrequency());
  const auto now = [freq] { return static_cast<double>(SDL_GetPerformanceCounter()) / freq; };
  const double frame = 1.0 / std::max(1.0, o.framesPerSecond);
  const int cap = std::max(1, o.maxStepsPerFrame);
  double last = now();
  double next = last + frame;
  double acc = 0;
  long shown = 0;

  while (input.pump()) {
    if (o.keepRunning && !o.keepRunning()) break;
    const double start = now();
    // Anything longer than a quarter second is a stall (a debugger, a dragged window), not game time.
    const double elapsed = std::min(start - last, 0.25);
    last = start;
    const double step = d->getAnimationInterval() > 0 ? d->getAnimationInterval() : 1.0 / 60.0;
    const bool drawOn = d->isDrawEnabled();
    if (d->isAnimating()) {
      acc += elapsed;
      // The 1e-6 lets a sum a rounding error short of a whole step count as one; the remainder may
      // then dip below zero, hence the max below.
      int steps = static_cast<int>(std::floor(acc / step + 1e-6));
      if (steps > cap) {
        // A 0.25 s stall at 1/60 s makes 15 steps due; with a cap of 5, five run and the rest is
        // dropped.
        steps = cap;
        acc = 0;
      } else {
        acc = std::max(0.0, acc - steps * step);
      }
      // Only the last state is shown: the steps themselves don't draw.
      d->setDrawEnabled(false);
      for (int i = 0; i < steps; ++i) {
        if (o.beforeStep) o.beforeStep(d->time());
        d->mainLoop(step);
      }
      d->setDrawEnabled(drawOn);
    } else {
      acc = 0;
    }
    const bool minimised = (SDL_GetWindowFlags(view.window()) & SDL_WINDOW_MINIMIZED) != 0;
    if (drawOn && !minimised) {
      d->drawScene();
      // Taken before present(), so time spent waiting there isn't counted as work.
      const double work = now() - start;
      if (d->isDisplayStats()) {
        stats.frame(now(), work, d->nodeCount());
        stats.draw(view.graphics().sdl());
      }
      view.present();
      ++shown;
    }
    const double wait = next - now();
    // Truncated to whole milliseconds: 16.7 becomes 16.
    if (wait > 0) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
    next += frame;
    if (next < now() - frame) next = now() + frame;  // fell behind: don't sprint to catch up
  }
  stats.release();
  return shown;
}

}  // namespace eng
