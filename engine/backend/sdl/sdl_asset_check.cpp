/*
 * Reads each listed asset whole into memory and tests its bytes by kind, gathering one line per
 * problem. checkAssetFiles turns the name into a path, reads the file and passes the bytes to
 * damage, which picks the test. An empty optional means that no fault was found, so a returned
 * string is always the reason to report.
 */
#include "engine/backend/sdl/sdl_asset_check.h"

#include <SDL2/SDL_ttf.h>

#include <optional>

#include "engine/core/asset_reader.h"
#include "engine/nodes/particle_config.h"
#include "engine/services/asset_locator.h"
#include "engine/services/file_checks.h"

namespace eng {
namespace {

// The size test must come first: with a tail longer than s the subtraction would wrap round. Case
// counts, so "A.MP3" does not end with ".mp3".
bool endsWith(const std::string& s, std::string_view tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// SDL_ttf counts its starts, so a check beside the game's own renderer needs no care.
class TtfSession {
 public:
  TtfSession() : ok_(TTF_Init() == 0) {}
  ~TtfSession() {
    if (ok_) TTF_Quit();
  }
  TtfSession(const TtfSession&) = delete;
  TtfSession& operator=(const TtfSession&) = delete;
  [[nodiscard]] bool ok() const { return ok_; }

 private:
  bool ok_;
};

std::optional<std::string> fontDamage(const std::string& bytes) {
  if (auto why = sfntDamage(bytes)) return why;
  // Declared before the font is opened, so TTF_Quit runs only after TTF_CloseFont on every path.
  const TtfSession ttf;
  if (!ttf.ok()) return std::string("cannot be opened: ") + TTF_GetError();
  // The stream reads straight from `bytes` without a copy, so the string must outlive the font.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 hands the stream to SDL_ttf, which closes it even when opening fails.
  TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, 20) : nullptr;
  if (!font) return std::string("not a font SDL_ttf can open: ") + TTF_GetError();
  // Measuring text reads glyph outlines from deep in the file, which opening alone does not.
  int w = 0, h = 0;
  const bool measured = TTF_SizeUTF8(font, "Level 0123456789", &w, &h) == 0 && w > 0 && h > 0;
  TTF_CloseFont(font);
  if (!measured) return "damaged: cannot measure text";
  return std::nullopt;
}

std::optional<std::string> damage(const AssetEntry& asset, const std::string& bytes) {
  switch (asset.kind) {
    case AssetKind::Image: return pngDamage(bytes);
    case AssetKind::Font: return fontDamage(bytes);
    case AssetKind::Sound:
    case AssetKind::Music:
      if (endsWith(asset.name, ".mp3")) return mp3Damage(bytes);
      // Other sound formats are only checked for having any bytes.
      return bytes.empty() ? std::optional<std::string>("empty file") : std::nullopt;
    case AssetKind::Particles: {
      std::string why;
      if (!parseParticleConfig(bytes, &why)) return "does not parse: " + why;
      return std::nullopt;
    }
  }
  return std::nullopt;
}

}  // namespace

std::vector<std::string> checkAssetFiles(const AssetLocator& locator, const std::vector<AssetEntry>& assets) {
  std::vector<std::string> problems;
  for (const AssetEntry& a : assets) {
    const std::string path = locator.path(a.name);
    // A name the locator cannot place gives an empty path and is reported as missing, like an
    // unreadable file.
    const std::optional<std::string> bytes = path.empty() ? std::nullopt : readFileBytes(path);
    if (!bytes) {
      problems.push_back(a.name + ": missing");
    } else if (const auto why = damage(a, *bytes)) {
      problems.push_back(a.name + ": " + *why);
    }
  }
  return problems;
}

}  // namespace eng
