/*
 * Builds the home screen from sprites and does its own hit-testing on them when a touch ends. The
 * globals isMusic and isVocal are the only switch state: init() picks the switch images from them,
 * and the toggles change flag, image and volume together. Starting the game runs as a chain: input
 * off, tap sound, press animation, then the fade from its callback.
 */
#include "screens/home/main_screen.h"

#include "engine/core/action.h"
#include "engine/nodes/sprite.h"
#include "engine/services/audio_engine.h"
#include "engine/services/services.h"
#include "platform/ad_service.h"
#include "platform/obj_class.h"
#include "shell/design_scale.h"
#include "shell/globals.h"

namespace {
// The largest 32-bit count, used as endless: at 0.9 s a cycle the title would blink for over 120
// years.
constexpr std::uint32_t kForever = 4294967295u;

const char* soundImage(bool on) { return on ? "MS_Sound_On.png" : "MS_SoundOff.png"; }
const char* musicImage(bool on) { return on ? "MS_MusicOn.png" : "MS_MusicOff.png"; }
}  // namespace

bool MainScreen::init() {
  const float h = scale::h();
  const float v = scale::v();
  const float S = Scale_XY;
  const eng::Size win = scale::win();
  const float big_x = scale::mul(1.1, h);
  const float big_y = scale::mul(1.1, v, S);

  background_ = addFullWindowSprite("MS_BG.png");
  title1_ = placeSprite(this, "MS_Title_Android_1.png", {381 * h, 780 * v}, h, v * S);
  title2_ = placeSprite(this, "MS_Title_Android_2.png", {win.width / 2, 616 * v}, h, v * S);

  title1_->runAction(eng::Repeat::create(
      eng::Sequence::create({eng::DelayTime::create(0.5), eng::FadeOut::create(0.2), eng::FadeIn::create(0.2)}),
      kForever));

  // The switches show the state they find: the player may have switched something off on an earlier visit.
  soundSwitch_ = placeSprite(this, soundImage(isVocal == 1), {644 * h, 978 * v}, big_x, big_y, "sound");
  musicSwitch_ = placeSprite(this, musicImage(isMusic == 1), {714 * h, 978 * v}, big_x, big_y, "music");
  playButton_ = placeSprite(this, "MS_Play.png", {392 * h, 410 * v}, big_x, big_y, "play");
  // Each 3.2 s cycle ends at big_x, big_y, the scale the button was placed with, so repeats never
  // drift in size.
  playButton_->runAction(
      eng::Repeat::create(eng::Sequence::create({eng::DelayTime::create(3.0),
                                                 eng::ScaleTo::create(0.1, scale::mul(0.9, h), scale::mul(0.9, v, S)),
                                                 eng::ScaleTo::create(0.1, big_x, big_y)}),
                          kForever));

  focus().add({soundSwitch_, musicSwitch_, playButton_});
  focus().startOn(playButton_);

  ObjClass::ShowBannerAds();
  AdService::instance().hide(placement::Home);

  finishInit();
  return true;
}

void MainScreen::onTouchEnded(eng::Touch* touch, eng::Event* event) {
  ScreenLayer::onTouchEnded(touch, event);
  if (hits(playButton_, true)) {
    // Input stays off until the level select screen's own Touch_Enable: a second tap here is lost.
    Touch_Disable();
    Tap_Sound();
    const float h = scale::h();
    const float v = scale::v();
    // The last two scales repeat the 1.1 resting factor from init(); change them together, or the
    // button settles at a different size after a press.
    runPressAnimation(playButton_, h, v * Scale_XY, scale::mul(1.1, h), scale::mul(1.1, v, Scale_XY),
                      [this] { ReplaceSceen(); });
  } else if (hits(musicSwitch_, true)) {
    toggleMusic();
  } else if (hits(soundSwitch_, true)) {
    toggleSound();
  }
}

void MainScreen::toggleMusic() {
  // Only the volume changes: the looping track started at launch keeps playing underneath.
  eng::AudioEngine& audio = eng::services().audio();
  // Keep the flag to 0 or 1: init() tests for 1 and this for 0, so a 2 would be drawn as off yet
  // handled here as on.
  if (isMusic == 0) {
    isMusic = 1;
    musicSwitch_->setTexture(musicImage(true));
    audio.setBackgroundMusicVolume(kMusicOnVolume);
  } else {
    isMusic = 0;
    musicSwitch_->setTexture(musicImage(false));
    audio.setBackgroundMusicVolume(0.0f);
  }
  Tap_Sound();
}

void MainScreen::toggleSound() {
  eng::AudioEngine& audio = eng::services().audio();
  if (isVocal == 0) {
    isVocal = 1;
    soundSwitch_->setTexture(soundImage(true));
    audio.setEffectsVolume(kEffectsOnVolume);
  } else {
    isVocal = 0;
    soundSwitch_->setTexture(soundImage(false));
    audio.setEffectsVolume(kEffectsOffVolume);
  }
  // Comes after the volume change, so the tap that switches effects on is played at the restored
  // volume.
  Tap_Sound();
}

void MainScreen::ReplaceSceen() { fadeTo(Screen::LevelSelect); }

void MainScreen::onBackKey() { ObjClass::exitGame(); }
