#pragma once
// The screenshot service: renders the running scene once into an off-screen target of the window size and
// saves it as PNG with alpha. The backend that can draw installs the implementation.
#include <functional>
#include <string>

namespace eng {

using Screenshotter = std::function<bool(const std::string& path)>;

void setScreenshotter(Screenshotter s);
/// Saves the running scene to `path`, making its folder when missing; false when no backend can draw or
/// the file can't be written.
bool captureScreen(const std::string& path);

}  // namespace eng
