#pragma once
// Layer: a full-window node that positions by its lower-left corner and scales about its centre, and owns
// a key switch: while it is on (and the layer runs) key releases reach onKeyReleased.
#include "engine/core/keys.h"
#include "engine/core/node.h"
#include "engine/core/touch.h"

namespace eng {

class Layer : public Node {
 public:
  Layer();
  static Layer* create();
  [[nodiscard]] std::string className() const override { return "Layer"; }

  /// The layer's key switch (off by default).
  void setKeypadEnabled(bool on) { keypad_ = on; }
  [[nodiscard]] bool isKeypadEnabled() const { return keypad_; }
  /// Called for each key release while the key switch is on. Key code 6 is the back key.
  virtual void onKeyReleased(int keyCode, Event* event) {
    (void)keyCode;
    (void)event;
  }

 private:
  bool keypad_ = false;
};

}  // namespace eng
