/*
 * Runs a yes/no prompt that is up exactly while it holds an answer continuation. show() stores the
 * continuation, touches and keys lead to answer(), and answer() clears it before calling it.
 * attach() hooks draw() into the director's overlays, and detach() must undo that before the
 * object goes. Drawing and hit testing use the same squeezed centres, and texture() loads images
 * on first use for the current graphics device.
 */
#include "platform/desktop/quit_prompt.h"

#include <utility>

#include "engine/core/director.h"
#include "engine/core/layer.h"
#include "engine/core/picture_changes.h"

namespace {

// The exit popup's layout (design units): its panel, question and buttons, squeezed like the game's popups.
constexpr float kSqueeze = 0.8f;
constexpr eng::Vec2 kPanelAt{395, 526};
constexpr eng::Vec2 kQuestionAt{394, 614};
constexpr eng::Vec2 kYesAt{305, 450};
constexpr eng::Vec2 kNoAt{488, 450};
constexpr float kQuestionSize = 40;
constexpr eng::Size kQuestionBox{360, 160};
constexpr float kCentreY = 512;  // the popups squeeze about the frame's middle

// Only y moves, towards the middle: the buttons' 450 becomes 512 - 62 * 0.8 = 462.4.
eng::Vec2 squeezed(eng::Vec2 p) { return {p.x, kCentreY + (p.y - kCentreY) * kSqueeze}; }

// The matrix scales from the image's lower left corner, so half the scaled size is taken off to
// land its middle on `centre`.
eng::Affine placed(eng::Vec2 centre, eng::Size size, float sx, float sy) {
  return {sx, 0, 0, sy, centre.x - size.width * sx / 2, centre.y - size.height * sy / 2};
}

}  // namespace

QuitPrompt::~QuitPrompt() { detach(); }

void QuitPrompt::attach() {
  if (attached_) return;
  attached_ = true;
  eng::Director::getInstance()->setOverlayDrawer(kOverlayLayer, [this](eng::Renderer& r) { draw(r); });
}

void QuitPrompt::detach() {
  // The registered drawer captures `this`, so it has to be removed before the prompt is destroyed.
  if (attached_) eng::Director::getInstance()->setOverlayDrawer(kOverlayLayer, nullptr);
  attached_ = false;
  backdrop_ = panel_ = yes_ = no_ = question_ = nullptr;
  device_ = nullptr;
}

void QuitPrompt::show(Answer answer) {
  // An empty answer is refused because visible() tests answer_. While a prompt is up, a second
  // asker's continuation is dropped uncalled.
  if (answer_ || !answer) return;
  answer_ = std::move(answer);
  pressed_ = Button::None;
  eng::overlayChanged();
  // Loaded now, so the buttons have their sizes before the first frame draws them.
  for (const char* name : {"BlackBG.png", "Exit_Popup.png", "Exit_Yes.png", "Exit_No.png"}) (void)texture(name);
}

void QuitPrompt::answer(bool yes) {
  // Moved out before the call, so the prompt is already down when the continuation runs; it may
  // call show() again without its new answer being wiped.
  Answer a = std::exchange(answer_, nullptr);
  pressed_ = Button::None;
  eng::overlayChanged();
  if (a) a(yes);
}

std::optional<eng::Rect> QuitPrompt::yesRect() const {
  if (!visible()) return std::nullopt;
  const eng::Vec2 c = squeezed(kYesAt);
  // Matches the drawn size: full width, height times 0.8. With no texture held, a fixed 150 x 64
  // is used as it stands, so Yes spans x 230 to 380 and can be hit without graphics.
  const eng::Size s = yes_ ? eng::Size{float(yes_->width()), float(yes_->height()) * kSqueeze} : eng::Size{150, 64};
  return eng::Rect{c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
}

std::optional<eng::Rect> QuitPrompt::noRect() const {
  if (!visible()) return std::nullopt;
  const eng::Vec2 c = squeezed(kNoAt);
  const eng::Size s = no_ ? eng::Size{float(no_->width()), float(no_->height()) * kSqueeze} : eng::Size{150, 64};
  return eng::Rect{c.x - s.width / 2, c.y - s.height / 2, s.width, s.height};
}

QuitPrompt::Button QuitPrompt::buttonAt(eng::Vec2 p) const {
  if (const auto r = yesRect(); r && r->containsPoint(p)) return Button::Yes;
  if (const auto r = noRect(); r && r->containsPoint(p)) return Button::No;
  return Button::None;
}

bool QuitPrompt::handleTouch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 p) {
  using Phase = eng::EventDispatcher::TouchPhase;
  if (!visible()) return false;
  if (phase == Phase::Began) pressed_ = buttonAt(p);
  if (phase == Phase::Ended) {
    const Button released = buttonAt(p);
    // Both ends of the touch must be on the same button: pressing Yes and releasing on No, or
    // outside, leaves the prompt up.
    if (released != Button::None && released == pressed_) answer(released == Button::Yes);
    pressed_ = Button::None;
  }
  // Also true for the release that has just closed the prompt, so the game does not get the tail
  // of that touch.
  return true;
}

bool QuitPrompt::handleKey(int keyCode) {
  if (!visible()) return false;
  if (keyCode == eng::kKeyEnter)
    answer(true);
  else if (keyCode == eng::kKeyBack)
    answer(false);
  // Other keys are swallowed without an answer.
  return true;
}

eng::Texture* QuitPrompt::texture(const char* name) {
  eng::GraphicsDevice* g = eng::Director::getInstance()->graphics();
  if (!g) return nullptr;
  // Textures belong to the device that made them, so a new device empties the cache, the rendered
  // question included.
  if (g != device_) {
    backdrop_ = panel_ = yes_ = no_ = question_ = nullptr;
    device_ = g;
  }
  eng::RefPtr<eng::Texture>* slot = nullptr;
  const std::string n = name;
  if (n == "BlackBG.png")
    slot = &backdrop_;
  else if (n == "Exit_Popup.png")
    slot = &panel_;
  else if (n == "Exit_Yes.png")
    slot = &yes_;
  else if (n == "Exit_No.png")
    slot = &no_;
  if (!slot) return nullptr;
  // A load that gave nothing leaves the slot empty and is tried again at the next call.
  if (!*slot) *slot = g->loadTexture(name);
  return slot->get();
}

void QuitPrompt::drawImage(eng::Renderer& r, const char* name, eng::Vec2 centre, float sx, float sy,
                           std::uint8_t alpha) {
  eng::Texture* t = texture(name);
  if (!t || t->empty()) return;
  const eng::Size size{float(t->width()), float(t->height())};
  r.drawTexture(*t, placed(centre, size, sx, sy), size, {255, 255, 255, alpha}, eng::BlendMode::Alpha);
}

void QuitPrompt::draw(eng::Renderer& r) {
  if (!visible()) return;
  // The dim backdrop covers the frame (the image is smaller than it, hence the scale).
  if (eng::Texture* bg = texture("BlackBG.png"); bg && !bg->empty())
    drawImage(r, "BlackBG.png", {384, 512}, 768.f / float(bg->width()), 1024.f / float(bg->height()), 230);
  // Painted back to front: the panel over the backdrop, then the buttons, then the question.
  drawImage(r, "Exit_Popup.png", squeezed(kPanelAt), 1.f, kSqueeze, 255);
  drawImage(r, "Exit_Yes.png", squeezed(kYesAt), 1.f, kSqueeze, 255);
  drawImage(r, "Exit_No.png", squeezed(kNoAt), 1.f, kSqueeze, 255);
  // device_ was set by the texture() calls above, so the images must come first. The text is
  // rendered once and kept until detach() or a device change.
  if (!question_ && device_) {
    eng::TextStyle style;
    style.font = "MONTSERRAT-SEMIBOLD.TTF";
    style.size = kQuestionSize;
    style.box = kQuestionBox;
    style.hAlign = eng::TextStyle::HAlign::Center;
    style.vAlign = eng::TextStyle::VAlign::Center;
    question_ = device_->renderText(kQuestion, style);
  }
  if (question_ && !question_->empty()) {
    const eng::Size size{float(question_->width()), float(question_->height())};
    // Rendered at full size and squeezed here, like the images, to 0.8 of its height.
    r.drawTexture(*question_, placed(squeezed(kQuestionAt), size, 1.f, kSqueeze), size, {0, 0, 0, 255},
                  eng::BlendMode::Alpha);
  }
}
