#include "shell/save_notice.h"

#include <cctype>

#include "shell/notice_plate.h"

namespace save_notice {
namespace {

std::string& lastSaid() {
  static std::string said;  // the error last reported; empty while saving works
  return said;
}

bool& setAsideTold() {
  static bool told = false;
  return told;
}

void show(const std::string& title, const std::string& reason) { notice_plate::show(kName, title, reason, kShownFor); }

}  // namespace

std::string textFor(const eng::KeyValueStore::Status& status) {
  if (status.saved()) return {};
  std::string why = status.lastError.empty() ? "the save file cannot be written" : status.lastError;
  why[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(why[0])));
  return why + ". The game plays on and saves as soon as it can.";
}

void afterWrite(const eng::KeyValueStore::Status& status) {
  if (!status.setAside.empty() && !setAsideTold()) {
    setAsideTold() = true;
    show(kSetAside, kSetAsideReason);
  }
  std::string& said = lastSaid();
  if (status.saved()) {
    if (said.empty()) return;
    said.clear();
    show(kSavedAgain, "");
    return;
  }
  // Writes the storage has yet to confirm are on their way, not lost: nothing to tell.
  if (!status.failing()) return;
  const std::string error = status.lastError.empty() ? "unsaved" : status.lastError;
  if (error == said) return;
  said = error;
  show(kCannotSave, textFor(status));
}

void reset() {
  lastSaid().clear();
  setAsideTold() = false;
}

}  // namespace save_notice
