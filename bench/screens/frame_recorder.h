#pragma once
// Records what the game asks its renderer for, frame by frame: every image with its transform, size,
// colour and blend, every solid rectangle, every clip. It stands between the director and the real
// device (installed as the director's graphics device before the game launches), passes every call on
// unchanged and keeps a copy while recording is on. The direct side of the frame benchmark is built from
// these records.
#include <vector>

#include "engine/core/renderer.h"

namespace bench {

struct RecordedCall {
  enum class Kind { Image, Fill, PushClip, PopClip } kind;
  eng::RefPtr<eng::Texture> texture;  // Image only; kept alive with the record
  eng::Affine toWorld;
  eng::Size size;
  eng::Color4B color;
  eng::BlendMode blend = eng::BlendMode::Alpha;
  eng::Rect clip;  // PushClip only
};
using RecordedFrame = std::vector<RecordedCall>;

class RecordingDevice final : public eng::GraphicsDevice {
 public:
  explicit RecordingDevice(eng::GraphicsDevice& inner) : inner_(inner), renderer_(*this) {}

  eng::RefPtr<eng::Texture> loadTexture(const std::string& name) override { return inner_.loadTexture(name); }
  eng::RefPtr<eng::Texture> renderText(const std::string& text, const eng::TextStyle& style) override {
    return inner_.renderText(text, style);
  }
  eng::Renderer* renderer() override { return inner_.renderer() ? &renderer_ : nullptr; }

  /// From the next frame on, each drawn frame is appended to `frames`; null stops recording.
  void recordInto(std::vector<RecordedFrame>* frames) { frames_ = frames; }

 private:
  class Forwarder final : public eng::Renderer {
   public:
    explicit Forwarder(RecordingDevice& d) : d_(d) {}
    void beginFrame(const eng::View* view, double time) override;
    void drawTexture(const eng::Texture& tex, const eng::Affine& toWorld, eng::Size size, eng::Color4B color,
                     eng::BlendMode blend) override;
    void fillRect(const eng::Affine& toWorld, eng::Size size, eng::Color4B color) override;
    void pushClip(const eng::Rect& designRect) override;
    void popClip() override;
    void endFrame() override { d_.inner_.renderer()->endFrame(); }

   private:
    void keep(RecordedCall c);
    RecordingDevice& d_;
  };

  eng::GraphicsDevice& inner_;
  Forwarder renderer_;
  std::vector<RecordedFrame>* frames_ = nullptr;
};

}  // namespace bench
