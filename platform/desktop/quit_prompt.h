#pragma once
// QuitPrompt: the desktop host's exit prompt ("exitpopup"), drawn in the game's own popup look (the exit
// popup's panel and Yes / No buttons over a dimmed game) as an overlay of the host, above the game and its
// ads, rather than a system message box. While it is up it takes every touch and key before the game: a
// press and release on Yes (or Enter) answers yes, on No (or Escape, the back key) answers no; the game
// never sees them. The answer goes to the continuation given to show(), once.
//
// Points and rectangles are design units, origin bottom left, on the 768 x 1024 design frame. The prompt
// draws with the director's graphics device and keeps its textures until detach().
#include <functional>
#include <optional>

#include "engine/core/event_dispatcher.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/renderer.h"

class QuitPrompt {
 public:
  using Answer = std::function<void(bool yes)>;
  static constexpr const char* kQuestion = "Quit Marble Sort?";
  /// The director's overlay layer it draws in: above the ads.
  static constexpr int kOverlayLayer = 10;

  QuitPrompt() = default;
  ~QuitPrompt();
  QuitPrompt(const QuitPrompt&) = delete;
  QuitPrompt& operator=(const QuitPrompt&) = delete;

  /// Draws in the director's overlays from now on. Calling it again changes nothing.
  void attach();
  /// Stops drawing and drops the textures. Call before the graphics device goes away.
  void detach();

  /// Puts the prompt up; `answer` gets the player's choice. A prompt already up keeps its first asker.
  void show(Answer answer);
  [[nodiscard]] bool visible() const { return static_cast<bool>(answer_); }

  /// Offers a touch (design units); true when taken (every touch while the prompt is up).
  bool handleTouch(eng::EventDispatcher::TouchPhase phase, eng::Vec2 designPoint);
  /// Offers a key release (engine codes); true when taken (every key while the prompt is up).
  bool handleKey(int keyCode);

  /// Where the two buttons are, for automation and tests (nullopt while the prompt is down).
  [[nodiscard]] std::optional<eng::Rect> yesRect() const;
  [[nodiscard]] std::optional<eng::Rect> noRect() const;

  void draw(eng::Renderer& r);

 private:
  enum class Button { None, Yes, No };
  [[nodiscard]] Button buttonAt(eng::Vec2 p) const;
  void answer(bool yes);
  void drawImage(eng::Renderer& r, const char* name, eng::Vec2 centre, float sx, float sy, std::uint8_t alpha);
  eng::Texture* texture(const char* name);

  Answer answer_;
  Button pressed_ = Button::None;
  bool attached_ = false;
  eng::GraphicsDevice* device_ = nullptr;
  eng::RefPtr<eng::Texture> backdrop_, panel_, yes_, no_, question_;
};
