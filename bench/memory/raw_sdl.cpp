/*
 * Replays the asset log with plain SDL: each line becomes a decoded surface, then an ARGB8888
 * copy, then a texture that stays in a list until all are drawn. Nothing in the list is released
 * before returning, since the peak has to hold all the pictures together.
 */
#include "bench/memory/raw_sdl.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

#include "bench/memory/game_session.h"

namespace bench {

bool holdRawImages(const std::string& assetLog, const std::string& assetsDir) {
  std::ifstream in(assetLog);
  if (!in) {
    std::fprintf(stderr, "bench_memory: cannot read %s\n", assetLog.c_str());
    return false;
  }
  SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 576, 1024, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
  // The two report success in opposite ways: IMG_Init returns the formats it started, so 0 is
  // failure, while TTF_Init returns 0 when it worked.
  if (!r || IMG_Init(IMG_INIT_PNG) == 0 || TTF_Init() != 0) {
    std::fprintf(stderr, "bench_memory: SDL did not start: %s\n", SDL_GetError());
    return false;
  }
  std::vector<SDL_Texture*> textures;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts;
  // Takes over the surface and frees it. A null one, from an image that did not load, is left out
  // without stopping the run.
  auto keep = [&](SDL_Surface* s) {
    if (!s) return;
    SDL_Surface* native = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(s);
    if (!native) return;
    textures.push_back(SDL_CreateTextureFromSurface(r, native));
    SDL_FreeSurface(native);
  };
  std::string line;
  while (std::getline(in, line)) {
    LoggedAsset a;
    if (!parseLoggedAsset(line, a)) continue;
    if (a.image) {
      keep(IMG_Load((assetsDir + "/" + a.name).c_str()));
      continue;
    }
    // A reference into the map, so the font opened below is stored for later texts of that file
    // and size.
    TTF_Font*& f = fonts[{a.font, a.size}];
    if (!f) f = TTF_OpenFont((assetsDir + "/" + a.font).c_str(), a.size);
    if (!f || a.name.empty()) continue;
    // Set for each text, because bold and normal texts share one font.
    TTF_SetFontStyle(f, a.bold ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL);
    keep(TTF_RenderUTF8_Blended(f, a.name.c_str(), {255, 255, 255, 255}));
  }
  for (SDL_Texture* t : textures) {
    if (!t) continue;
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_RenderCopy(r, t, nullptr, nullptr);
  }
  SDL_RenderFlush(r);
  std::printf("raw: %zu textures, %zu fonts\n", textures.size(), fonts.size());
  return true;
}

}  // namespace bench
