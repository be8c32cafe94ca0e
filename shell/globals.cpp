/*
 * Defines the shared globals with their starting values, and a reset that repeats those values by
 * hand, so a changed default must be changed in both places. The reset also clears what the save
 * notice and the key focus remember.
 */
#include "shell/globals.h"

#include "shell/save_notice.h"
#include "shell/screen_focus.h"

std::int32_t SelectedLevel = 1;
std::int32_t SelectedPlayArea = 0;
std::int32_t SelectedBall = 1;
float Scale_XY = 1.0f;
bool isIphon5 = false;
std::int32_t isMusic = 1;
std::int32_t isVocal = 1;
bool isVideoRunning = false;
std::int32_t isVideoFlag = 0;
bool adShown = false;
const char* AppActivityClassName = "org/marblesort/game/AppActivity";

void resetGlobals() {
  SelectedLevel = 1;
  SelectedPlayArea = 0;
  SelectedBall = 1;
  Scale_XY = 1.0f;
  isIphon5 = false;
  isMusic = 1;
  isVocal = 1;
  isVideoRunning = false;
  isVideoFlag = 0;
  adShown = false;
  save_notice::reset();
  ScreenFocus::reset();
}
