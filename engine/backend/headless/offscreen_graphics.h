#pragma once
// The off-screen graphics device the headless platform draws with by default: the SDL software renderer
// over a surface of the window's size, which needs no display. Owned by whoever asks for it.
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/renderer.h"

namespace eng {

class AssetLocator;

/// A software renderer of `windowSize` finding its files through `assets`; null (and one log line) if it
/// cannot be made.
std::unique_ptr<GraphicsDevice> makeOffscreenGraphics(Size windowSize, AssetLocator& assets);
/// Saves what the device drew last as PNG; false if it cannot.
bool saveOffscreenPng(GraphicsDevice& g, const std::string& path);

}  // namespace eng
