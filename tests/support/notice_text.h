#pragma once
// What a notice plate over the running scene says (shell/notice_plate.h): its lines joined by " / ", or
// nothing when no plate of that name is up.
#include <string>

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/nodes/label.h"

namespace testsupport {

inline std::string noticeText(const std::string& name) {
  eng::Node* n = eng::Director::getInstance()->getRunningScene()->getChildByName(name);
  std::string text;
  if (!n) return text;
  for (eng::Node* c : n->getChildren())
    if (auto* label = dynamic_cast<eng::Label*>(c)) text += (text.empty() ? "" : " / ") + label->getString();
  return text;
}

}  // namespace testsupport
