/*
 * Hands out an SDL-backed device under the general GraphicsDevice type, so saving a picture has to
 * cast back to reach the PNG writer.
 */
#include "engine/backend/headless/offscreen_graphics.h"

#include <SDL2/SDL.h>

#include "engine/backend/sdl/sdl_graphics.h"
#include "engine/core/log.h"
#include "engine/services/asset_locator.h"

namespace eng {

std::unique_ptr<GraphicsDevice> makeOffscreenGraphics(Size windowSize, AssetLocator& assets) {
  std::string error;
  // The lookup holds `assets` by reference, so the locator must outlive its last call.
  auto g = SdlGraphics::createOffscreen(
      static_cast<int>(windowSize.width), static_cast<int>(windowSize.height),
      [&assets](const std::string& name) { return assets.path(name); }, &error);
  if (!g) logWarningf("headless: no off-screen renderer (%s); nothing will be drawn", error.c_str());
  return g;
}

bool saveOffscreenPng(GraphicsDevice& g, const std::string& path) {
  // The pointer form of the cast gives null for another kind of device, such as NullGraphics,
  // which then yields false instead of an exception.
  auto* sdl = dynamic_cast<SdlGraphics*>(&g);
  return sdl && sdl->savePng(path);
}

}  // namespace eng
