#pragma once
// Reads an asset file's bytes by asset name. The backend installs the reader (it knows where the assets
// are); engine code that parses data files (particle descriptions) goes through it.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace eng {

using AssetReader = std::function<std::optional<std::string>(const std::string& name)>;

void setAssetReader(AssetReader r);
/// Changes with every setAssetReader call, so that what was parsed from one reader's files can be kept
/// until another reader (other files, perhaps) comes.
std::uint64_t assetReaderGeneration();
/// The file's bytes, or nullopt (no reader installed, or no such asset).
std::optional<std::string> readAsset(const std::string& name);
/// A whole file's bytes by path, or nullopt when it can't be read (the usual body of an asset reader).
std::optional<std::string> readFileBytes(const std::string& path);

}  // namespace eng
