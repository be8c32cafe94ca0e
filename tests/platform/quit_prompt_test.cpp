/*
 * Drives the quit prompt with touches and keys and checks the answers it gives, the input it takes
 * and what it draws. The fixture sets up the asset reader and a null graphics backend, attaches
 * the prompt, and undoes this in reverse order. Each test calls ask(), whose callback appends to a
 * list, so a repeated answer would show as a second entry. Touches and keys go straight to the
 * prompt's handlers, whose return value says whether the prompt took them.
 */
#include "platform/desktop/quit_prompt.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/backend/null/null_graphics.h"
#include "engine/core/asset_reader.h"
#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "platform_fixture.h"

namespace {

using Phase = eng::EventDispatcher::TouchPhase;

eng::Vec2 centreOf(const eng::Rect& r) { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

class QuitPromptTest : public PlatformFixture {
 protected:
  void SetUp() override {
    PlatformFixture::SetUp();
    // Reads the assets from the source tree, so the test does not depend on the working directory.
    eng::setAssetReader([](const std::string& name) {
      return eng::readFileBytes(std::string(MARBLESORT_SOURCE_DIR) + "/assets/" + name);
    });
    eng::Director::getInstance()->setGraphics(&graphics);
    prompt.attach();
  }
  void TearDown() override {
    prompt.detach();
    // The director was given a pointer to a member of this fixture, so it is cleared before the
    // member is destroyed.
    eng::Director::getInstance()->setGraphics(nullptr);
    eng::setAssetReader(nullptr);
    PlatformFixture::TearDown();
  }
  void ask() {
    prompt.show([this](bool yes) { answers.push_back(yes); });
  }
  bool tap(eng::Vec2 p) {
    // Both phases are sent before the results are combined; a direct && would skip the release
    // when the press was refused.
    const bool a = prompt.handleTouch(Phase::Began, p);
    const bool b = prompt.handleTouch(Phase::Ended, p);
    return a && b;
  }

  // Declared before the prompt and therefore destroyed after it.
  eng::NullGraphics graphics;
  QuitPrompt prompt;
  std::vector<bool> answers;
};

TEST_F(QuitPromptTest, AnswersOnceByItsButtonsOrByEnterAndEscape) {
  enum class How { YesButton, NoButton, Enter, Escape };
  struct Case {
    const char* name;
    How how;
    bool yes;
  };
  const Case cases[] = {{"Yes button", How::YesButton, true},
                        {"No button", How::NoButton, false},
                        {"Enter", How::Enter, true},
                        {"Escape (the back key)", How::Escape, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answers.clear();
    ask();
    ASSERT_TRUE(prompt.visible());
    bool taken = false;
    switch (c.how) {
      // The rectangles are optional, so they are read only here, after visible() has been
      // asserted.
      case How::YesButton: taken = tap(centreOf(*prompt.yesRect())); break;
      case How::NoButton: taken = tap(centreOf(*prompt.noRect())); break;
      case How::Enter: taken = prompt.handleKey(eng::kKeyEnter); break;
      case How::Escape: taken = prompt.handleKey(eng::kKeyBack); break;
    }
    EXPECT_TRUE(taken);
    // Exactly one answer per showing. The same prompt is used for all four cases, so each pass
    // also shows that it can be asked again.
    EXPECT_EQ(answers, std::vector<bool>{c.yes});
    EXPECT_FALSE(prompt.visible());
  }
}

TEST_F(QuitPromptTest, WhileUpItTakesEveryTouchAndKeyAndGoneItTakesNone) {
  EXPECT_FALSE(prompt.handleTouch(Phase::Began, {384, 512}));
  EXPECT_FALSE(prompt.handleKey(eng::kKeyBack));
  ask();
  EXPECT_TRUE(tap({40, 40})) << "beside the buttons: taken, and no answer";
  EXPECT_TRUE(answers.empty());
  // A press on Yes released on No is no answer either.
  EXPECT_TRUE(prompt.handleTouch(Phase::Began, centreOf(*prompt.yesRect())));
  // Press and release must fall on the same button to count; the touch is still taken and the
  // prompt stays up.
  EXPECT_TRUE(prompt.handleTouch(Phase::Ended, centreOf(*prompt.noRect())));
  EXPECT_TRUE(answers.empty());
  EXPECT_TRUE(prompt.handleKey(30)) << "any other key is the prompt's too";
  EXPECT_TRUE(answers.empty());
}

TEST_F(QuitPromptTest, ItsButtonsAreTheExitPopupsAtTheirPlaces) {
  ask();
  const eng::Rect yes = *prompt.yesRect();
  const eng::Rect no = *prompt.noRect();
  EXPECT_LT(yes.maxX(), no.minX()) << "Yes on the left, No on the right";
  // The centres are fixed in design units, so a change of layout or image anchoring fails here.
  EXPECT_FLOAT_EQ(centreOf(yes).x, 305);
  EXPECT_FLOAT_EQ(centreOf(no).x, 488);
  EXPECT_GT(yes.size.width, 0);
  // Drawn over the game while it is up, and gone with the answer.
  eng::Director::getInstance()->drawScene();
  EXPECT_GT(graphics.nullRenderer().counters().textures, 0u);
  prompt.handleKey(eng::kKeyBack);
  // Zeroed after the answer, so the next count covers only the frame drawn without the prompt.
  graphics.nullRenderer().resetCounters();
  eng::Director::getInstance()->drawScene();
  EXPECT_EQ(graphics.nullRenderer().counters().textures, 0u);
}

}  // namespace
