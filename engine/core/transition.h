#pragma once
// A 0.5 s (by default) fade through a colour between two scenes: the outgoing scene under a darkening cover
// for the first half, then the incoming one under a lightening cover. The incoming scene runs, and its
// timers count, from the moment the transition begins; the outgoing one leaves when it ends.
#include "engine/core/scene.h"

namespace eng {

class TransitionFade : public Scene {
 public:
  TransitionFade(double duration, Scene* incoming, Color3B colour);
  ~TransitionFade() override;
  static TransitionFade* create(double duration, Scene* incoming, Color3B colour = {0, 0, 0});
  [[nodiscard]] std::string className() const override { return "TransitionFade"; }
  [[nodiscard]] bool isTransition() const override { return true; }

  /// Called by the director when the transition becomes the running scene.
  void begin(Scene* outgoing);
  [[nodiscard]] Scene* incoming() const { return in_.get(); }
  [[nodiscard]] Scene* outgoing() const { return out_.get(); }
  [[nodiscard]] double duration() const { return duration_; }
  /// Cover opacity now, 0..255.
  [[nodiscard]] std::uint8_t coverOpacity() const;
  [[nodiscard]] Color3B coverColour() const { return colour_; }
  void draw(Renderer& r, const Affine& toWorld, std::uint8_t opacity) override;
  void onExit() override;

 private:
  void finish();

  double duration_;
  double elapsed_ = 0;
  RefPtr<Scene> in_;
  RefPtr<Scene> out_;
  Color3B colour_;
  bool finished_ = false;
};

}  // namespace eng
