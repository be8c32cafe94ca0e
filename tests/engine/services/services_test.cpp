/*
 * Checks that the shared service registry aborts on an empty slot and returns the very object
 * installed.
 */
#include "engine/services/services.h"

#include <gtest/gtest.h>

#include "engine/services/recording_audio.h"

namespace {

TEST(ServicesDeathTest, ReadingAnUninstalledServiceAbortsNamingIt) {
  eng::services().clear();
  EXPECT_DEATH((void)eng::services().store(), "store\\(\\) used before");
  EXPECT_DEATH((void)eng::services().audio(), "audio\\(\\) used before");
}

TEST(Services, HandsBackWhatWasInstalled) {
  eng::RecordingAudio audio;
  eng::services().setAudio(&audio);
  EXPECT_EQ(&eng::services().audio(), &audio);
  // The registry points at a local, so empty it before audio dies.
  eng::services().clear();
}

}  // namespace
