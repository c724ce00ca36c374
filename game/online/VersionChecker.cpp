/*
 * Compares the published version with the built-in one at start and, while it is higher, queues a
 * notice whose answer opens the store link and queues the notice again.
 */
#include "game/online/VersionChecker.h"

#include "engine/runtime/Engine.h"
#include "engine/cloud/CloudConfig.h"
#include "game/localization/LocalizationManager.h"
#include "game/ui/Panel_ParentGate.h"
#include "game/online/FirebaseRemoteConfig.h"
#include "game/ui/MessageBox.h"

namespace kr {

MessageBox* VersionChecker::msgBox() {
  if (!msg) msg = eng::Engine::Get().FindObjectOfType<MessageBox>();
  return msg.get();
}

void VersionChecker::Start() {
  // With version 108, a published 108 ends here and 109 shows the notice.
  if (FirebaseRemoteConfig::Instance()->Get_Version() <= version) return;
  ShowNotice();
}

void VersionChecker::ShowNotice() {
  if (MessageBox* m = msgBox()) {
    eng::Ref<VersionChecker> self(this);
    m->AddMessage(LocalizationManager::Instance()->Get("UIText_VersionUpdate"), MessageBox::Type::OK,
                  [self](bool result) {
                    if (auto* p = self.get()) p->OnVersionUpdate(result);
                  });
  }
}

void VersionChecker::OnVersionUpdate(bool) {
  OpenLinkThroughGate(eng::cloud::Config().storeUrl);
  // The box still counts as open during this callback, so the new notice waits in its queue until
  // the callback returns.
  if (FirebaseRemoteConfig::Instance()->Get_Version() > version) ShowNotice();
}

}  // namespace kr
