#include "program/dump/shell_dump.h"

#include "engine/core/director.h"
#include "engine/core/scene.h"
#include "engine/services/key_value_store.h"
#include "engine/services/services.h"
#include "program/dump/dump_sections.h"
#include "shell/globals.h"
#include "shell/screen_layer.h"
#include "shell/store_keys.h"

void registerShellDumpSections() {
  registerDumpSection("globals", [] {
    return nlohmann::json{{"SelectedLevel", SelectedLevel},
                          {"SelectedPlayArea", SelectedPlayArea},
                          {"SelectedBall", SelectedBall},
                          {"Scale_XY", Scale_XY},
                          {"isIphon5", isIphon5},
                          {"isMusic", isMusic},
                          {"isVocal", isVocal},
                          {"isVideoRunning", isVideoRunning},
                          {"isVideoFlag", isVideoFlag},
                          {"adShown", adShown},
                          {"AppActivityClassName", AppActivityClassName}};
  });
  registerDumpSection("store", [] {
    nlohmann::json s = nlohmann::json::object();
    // Every key the store holds, as the store holds it (bools as true/false).
    for (const auto& e : eng::services().store().entries()) {
      if (e.type == eng::KeyValueStore::Type::Bool)
        s[e.key] = e.value != 0;
      else
        s[e.key] = e.value;
    }
    return s;
  });
  registerDumpSection("focus", [] {
    // The control the keys would press, as `tap @NAME` names it, while its ring shows; the top-most
    // screen's (a popup's over its screen).
    const eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene || scene->isTransition() || scene->getChildren().empty()) return nlohmann::json(nullptr);
    const auto* screen = dynamic_cast<const ScreenLayer*>(scene->getChildren().front());
    if (!screen) return nlohmann::json(nullptr);
    for (const eng::Node* c : screen->getChildren())
      if (const auto* popup = dynamic_cast<const ScreenLayer*>(c)) screen = popup;
    const eng::Node* shown = screen->focusShown();
    return shown ? nlohmann::json(shown->getName()) : nlohmann::json(nullptr);
  });
  registerDumpSection("saving", [] {
    // Whether everything in `store` is on disk, and if not, why and which keys are only in memory.
    const eng::KeyValueStore::Status st = eng::services().store().status();
    return nlohmann::json{{"saved", st.saved()}, {"lastError", st.lastError}, {"unsaved", st.unsavedKeys}};
  });
}
