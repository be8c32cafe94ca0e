/*
 * Notes each draw call in the newest frame's record, then makes the same call on the wrapped
 * device's renderer. beginFrame opens a record and keep adds to the last one, so a frame's calls
 * land together only when beginFrame comes first.
 */
#include "bench/screens/frame_recorder.h"

namespace bench {

void RecordingDevice::Forwarder::beginFrame(const eng::View* view, double time) {
  if (d_.frames_) d_.frames_->emplace_back();
  d_.inner_.renderer()->beginFrame(view, time);
}

// The empty check covers a list set in mid-frame: until the next beginFrame adds a record, there
// is nothing to append to and the call is dropped.
void RecordingDevice::Forwarder::keep(RecordedCall c) {
  if (d_.frames_ && !d_.frames_->empty()) d_.frames_->back().push_back(std::move(c));
}

void RecordingDevice::Forwarder::drawTexture(const eng::Texture& tex, const eng::Affine& toWorld, eng::Size size,
                                             eng::Color4B color, eng::BlendMode blend) {
  // The texture is reference counted; the record keeps it alive as the node that drew it did.
  keep({RecordedCall::Kind::Image,
        eng::RefPtr<eng::Texture>(const_cast<eng::Texture*>(&tex)),
        toWorld,
        size,
        color,
        blend,
        {}});
  d_.inner_.renderer()->drawTexture(tex, toWorld, size, color, blend);
}

void RecordingDevice::Forwarder::fillRect(const eng::Affine& toWorld, eng::Size size, eng::Color4B color) {
  keep({RecordedCall::Kind::Fill, {}, toWorld, size, color, eng::BlendMode::Alpha, {}});
  d_.inner_.renderer()->fillRect(toWorld, size, color);
}

void RecordingDevice::Forwarder::pushClip(const eng::Rect& designRect) {
  // Pushes and pops are stored as they come, not worked out per image, so a reader must replay
  // them in order to know which clip applies.
  keep({RecordedCall::Kind::PushClip, {}, {}, {}, {}, eng::BlendMode::Alpha, designRect});
  d_.inner_.renderer()->pushClip(designRect);
}

void RecordingDevice::Forwarder::popClip() {
  keep({RecordedCall::Kind::PopClip, {}, {}, {}, {}, eng::BlendMode::Alpha, {}});
  d_.inner_.renderer()->popClip();
}

}  // namespace bench
