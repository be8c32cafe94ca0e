// The yardstick of a window at rest: an SDL window with its renderer that draws one frame, then only
// waits for events, a frame's time at most, as an idle program of its kind does. Its CPU is what the game
// at rest is measured against (cpu_at_rest.sh).
//   bench_idle_window [--size WxH] [--until SECONDS]
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Options {
  int width = 576, height = 1024;
  double until = 0;  // 0: until the window is closed
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc &&
        std::sscanf(argv[i + 1], "%dx%d", &o.width, &o.height) == 2) {
      ++i;
    } else if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
      o.until = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: bench_idle_window [--size WxH] [--until SECONDS]\n");
      std::exit(2);
    }
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  const Options o = parse(argc, argv);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "bench_idle_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* w =
      SDL_CreateWindow("idle", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height, SDL_WINDOW_RESIZABLE);
  SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED) : nullptr;
  if (!r) {
    std::fprintf(stderr, "bench_idle_window: %s\n", SDL_GetError());
    return 1;
  }
  const Uint64 start = SDL_GetTicks64();
  bool draw = true;
  for (bool quit = false; !quit;) {
    if (draw) {
      SDL_SetRenderDrawColor(r, 14, 22, 58, 255);
      SDL_RenderClear(r);
      SDL_RenderPresent(r);
      draw = false;
    }
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 16)) {
      do {
        quit |= e.type == SDL_QUIT;
        draw |= e.type == SDL_WINDOWEVENT;
      } while (SDL_PollEvent(&e));
    }
    if (o.until > 0 && static_cast<double>(SDL_GetTicks64() - start) / 1000.0 >= o.until) quit = true;
  }
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}
