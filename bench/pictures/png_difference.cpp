// How far two sets of pictures differ, channel by channel: for every PNG in the first folder and the one
// of the same name in the second, the mean difference of a colour channel, the differences that 99 %,
// 99.9 % and 99.99 % of channels stay within, the largest, and the share of channels that differ by more
// than 8 and by more than 32. Used to say how much the README's screenshots moved.
//
//   png_difference OLD_DIR NEW_DIR
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Difference {
  double mean = 0;
  int p99 = 0, p999 = 0, p9999 = 0, max = 0;
  double over8 = 0, over32 = 0;  // shares of channels
};

SDL_Surface* load(const std::filesystem::path& p) {
  SDL_Surface* s = IMG_Load(p.string().c_str());
  if (!s) return nullptr;
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(s);
  return argb;
}

bool compare(SDL_Surface* a, SDL_Surface* b, Difference& d) {
  if (a->w != b->w || a->h != b->h) return false;
  std::array<long, 256> hist{};
  double sum = 0;
  for (int y = 0; y < a->h; ++y) {
    const auto* ra = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(a->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * a->pitch);
    const auto* rb = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(b->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * b->pitch);
    for (int x = 0; x < a->w; ++x)
      for (int shift = 0; shift < 24; shift += 8) {
        const int diff =
            std::abs(static_cast<int>((ra[x] >> shift) & 0xff) - static_cast<int>((rb[x] >> shift) & 0xff));
        ++hist[static_cast<std::size_t>(diff)];
        sum += diff;
      }
  }
  const double total = 3.0 * a->w * a->h;
  d.mean = sum / total;
  long seen = 0;
  for (int i = 0; i < 256; ++i) {
    seen += hist[static_cast<std::size_t>(i)];
    if (hist[static_cast<std::size_t>(i)]) d.max = i;
    if (!d.p99 && seen >= total * 0.99) d.p99 = i;
    if (!d.p999 && seen >= total * 0.999) d.p999 = i;
    if (!d.p9999 && seen >= total * 0.9999) d.p9999 = i;
    if (i > 8) d.over8 += static_cast<double>(hist[static_cast<std::size_t>(i)]) / total;
    if (i > 32) d.over32 += static_cast<double>(hist[static_cast<std::size_t>(i)]) / total;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: png_difference OLD_DIR NEW_DIR\n");
    return 2;
  }
  std::vector<std::filesystem::path> names;
  for (const auto& e : std::filesystem::directory_iterator(argv[1]))
    if (e.path().extension() == ".png") names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  std::printf("%-24s %6s %5s %6s %7s %5s %8s %8s\n", "picture", "mean", "p99", "p99.9", "p99.99", "max", ">8", ">32");
  int status = 0;
  for (const auto& n : names) {
    SDL_Surface* a = load(std::filesystem::path(argv[1]) / n);
    SDL_Surface* b = load(std::filesystem::path(argv[2]) / n);
    Difference d;
    if (!a || !b || !compare(a, b, d)) {
      std::printf("%-24s not comparable (missing, unreadable or of another size)\n", n.string().c_str());
      status = 1;
    } else {
      std::printf("%-24s %6.3f %5d %6d %7d %5d %7.3f%% %7.3f%%\n", n.string().c_str(), d.mean, d.p99, d.p999, d.p9999,
                  d.max, 100 * d.over8, 100 * d.over32);
    }
    SDL_FreeSurface(a);
    SDL_FreeSurface(b);
  }
  return status;
}
