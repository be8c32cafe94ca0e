#include "engine/core/transition.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/core/director.h"
#include "engine/core/layer_color.h"
#include "engine/core/picture_changes.h"
#include "engine/core/renderer.h"

namespace eng {

TransitionFade::TransitionFade(double duration, Scene* incoming, Color3B colour)
    : duration_(duration), in_(incoming), colour_(colour) {}

TransitionFade::~TransitionFade() = default;

TransitionFade* TransitionFade::create(double duration, Scene* incoming, Color3B colour) {
  return createAutoreleased<TransitionFade>(duration, incoming, colour);
}

void TransitionFade::begin(Scene* outgoing) {
  out_ = RefPtr<Scene>(outgoing);
  if (out_) addChild(out_.get(), 0);  // already running: it keeps running and counting
  if (in_) {
    addChild(in_.get(), 1);  // enters now: its timers count from the transition's start
    in_->setVisible(false);
  }
  schedule(
      [this](float dt) {
        elapsed_ += dt;
        pictureChanged();  // the cover's opacity follows the time
        const bool firstHalf = elapsed_ + Scheduler::kEpsilon < duration_ / 2;
        if (out_) out_->setVisible(firstHalf);
        if (in_) in_->setVisible(!firstHalf);
        if (elapsed_ + Scheduler::kEpsilon >= duration_) finish();
      },
      0, "TransitionFade.step");
}

std::uint8_t TransitionFade::coverOpacity() const {
  if (duration_ <= 0) return 0;
  const double half = duration_ / 2;
  // Rises to 1 at the middle, then falls: with duration 0.5, elapsed 0.125 and 0.375 both give
  // 0.5, which rounds to opacity 128, and 0.25 gives 255.
  const double t = elapsed_ < half ? elapsed_ / half : std::max(0.0, (duration_ - elapsed_) / half);
  return static_cast<std::uint8_t>(std::lround(std::clamp(t, 0.0, 1.0) * 255.0));
}

void TransitionFade::draw(Renderer&, const Affine&, std::uint8_t) {}

void TransitionFade::finish() {
  if (finished_) return;
  // Set before replaceScene(), because onExit() reads it to decide whether the incoming scene is
  // detached still running.
  finished_ = true;
  unschedule("TransitionFade.step");
  if (in_) in_->setVisible(true);
  Director::getInstance()->replaceScene(in_.get());
}

void TransitionFade::onExit() {
  // The incoming scene goes on as the running scene when we finished; otherwise it leaves with us.
  if (finished_ && in_ && in_->getParent() == this) removeChildKeepRunning(in_.get());
  Scene::onExit();
}

}  // namespace eng
