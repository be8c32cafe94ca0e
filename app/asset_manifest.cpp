/*
 * Builds one table of the game's asset files and hands it out in two forms. listAssets joins the
 * hand-written rows with a generated block of ball images, and gameAssets runs it on first use and
 * keeps the result, so later calls return the same vector. gameAssetEntries derives its shorter
 * rows from that vector, so a file added to the table reaches both forms with one edit.
 */
#include "app/asset_manifest.h"

#include <cstdio>

#include "app/game_application.h"

namespace {
std::vector<GameAsset> listAssets() {
  using Kind = eng::AssetKind;
  using Fit = GameAsset::Fit;
  // Rows fill GameAsset's fields in declaration order: name, kind, width, height, fit, opaque.
  // Fields left off the end keep their defaults, so the font, sound, music and particle rows have
  // size 0 × 0, Fit::None and opaque false. A width of 84 marked About admits 63 to 105 pixels.
  std::vector<GameAsset> m = {
      {"PA_TestTube.png", Kind::Image, 70, 300, Fit::About},
      {"PA_BG.png", Kind::Image, 768, 1024, Fit::Exact, true},
      {"MS_BG.png", Kind::Image, 768, 1024, Fit::Exact, true},
      {"PA_Back.png", Kind::Image, 84, 84, Fit::About},
      {"PA_Replay.png", Kind::Image, 84, 84, Fit::About},
      {"PA_Undo.png", Kind::Image, 84, 84, Fit::About},
      {"PA_SkipLevel.png", Kind::Image, 84, 84, Fit::About},
      {"PA_BackPanel.png", Kind::Image, 260, 72, Fit::About},
      {"Ad_BlackBand_120.png", Kind::Image, 768, 1024, Fit::Exact},
      {"MS_Title_Android_1.png", Kind::Image, 600, 160, Fit::About},
      {"MS_Title_Android_2.png", Kind::Image, 520, 110, Fit::About},
      {"MS_Sound_On.png", Kind::Image, 60, 60, Fit::About},
      {"MS_SoundOff.png", Kind::Image, 60, 60, Fit::About},
      {"MS_MusicOn.png", Kind::Image, 60, 60, Fit::About},
      {"MS_MusicOff.png", Kind::Image, 60, 60, Fit::About},
      {"MS_Play.png", Kind::Image, 260, 110, Fit::About},
      {"LS_Level_Open.png", Kind::Image, 125, 125, Fit::Exact},
      {"LS_LockButton.png", Kind::Image, 125, 125, Fit::Exact},
      {"LS_Ball_Btn.png", Kind::Image, 70, 70, Fit::About},
      {"TS_Popup.png", Kind::Image, 660, 460, Fit::About},
      {"TS_Icon_1.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Icon_2.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Icon_3.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Icon_Selected_1.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Icon_Selected_2.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Icon_Selected_3.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Icon_Video.png", Kind::Image, 160, 160, Fit::Exact},
      {"TS_Close.png", Kind::Image, 64, 64, Fit::About},
      {"BlackBG.png", Kind::Image, 400, 660, Fit::Exact, true},
      {"LCS_Box.png", Kind::Image, 520, 300, Fit::About},
      {"LCS_Text.png", Kind::Image, 440, 90, Fit::About},
      {"LCS_Panel.png", Kind::Image, 620, 700, Fit::About},
      {"LCS_Next.png", Kind::Image, 120, 50, Fit::About},
      {"Exit_Popup.png", Kind::Image, 520, 360, Fit::About},
      {"Exit_Yes.png", Kind::Image, 150, 70, Fit::About},
      {"Exit_No.png", Kind::Image, 150, 70, Fit::About},
      {"particle_spark.png", Kind::Image, 32, 32, Fit::About},
      {"Focus_Corner.png", Kind::Image, 32, 32, Fit::Exact},
      {"Focus_EdgeH.png", Kind::Image, 8, 32, Fit::Exact},
      {"Focus_EdgeV.png", Kind::Image, 32, 8, Fit::Exact},
      {"Hint_Arrow.png", Kind::Image, 64, 76, Fit::About},
      {GameApplication::kWindowIcon, Kind::Image, 64, 64, Fit::Exact},
      {"MONTSERRAT-SEMIBOLD.TTF", Kind::Font},
      {"tap button.mp3", Kind::Sound},
      {"Ball_Up_Sound.mp3", Kind::Sound},
      {"Ball_Down_Sound.mp3", Kind::Sound},
      {"particle (7).mp3", Kind::Sound},
      {"BGMusic.mp3", Kind::Music},
      {"particle_texture4.plist", Kind::Particles},
  };
  // Ball art: theme 1..3 × colour 1..13, loaded as PA_Ball_<theme>_<colour>.png.
  for (int theme = 1; theme <= 3; ++theme) {
    // The colour runs fastest, so PA_Ball_1_13.png is followed by PA_Ball_2_1.png; the loops add 3
    // × 13 = 39 rows.
    for (int colour = 1; colour <= 13; ++colour) {
      // The longest name, PA_Ball_3_13.png, takes 16 characters and a terminator; snprintf would
      // cut a name that outgrew the buffer.
      char name[32];
      std::snprintf(name, sizeof name, "PA_Ball_%d_%d.png", theme, colour);
      m.push_back({name, Kind::Image, 58, 58, Fit::Exact});
    }
  }
  return m;
}
}  // namespace

const std::vector<GameAsset>& gameAssets() {
  // A function-local static is initialised once, even if several threads call, and the reference
  // stays valid until static destruction at exit.
  static const std::vector<GameAsset> all = listAssets();
  return all;
}

std::vector<eng::AssetEntry> gameAssetEntries() {
  std::vector<eng::AssetEntry> out;
  out.reserve(gameAssets().size());
  // Keeps the table's order, so entry i here and row i there are the same file.
  for (const GameAsset& a : gameAssets()) out.push_back({a.name, a.kind});
  return out;
}
