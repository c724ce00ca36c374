#include "game/ui/DialogueBox.h"

#include "engine/core/Log.h"

#include "engine/core/Object.h"
#include "game/audio/AudioFX_Manager.h"
#include "game/localization/LocalizationManager.h"

namespace kr {

KR_METHODS(DialogueBox, KR_BIND(DialogueBox, Close))

eng::CanvasGroup* DialogueBox::canvasGroup() {
  if (!canvasgroup) canvasgroup = GetComponent<eng::CanvasGroup>();
  return canvasgroup.get();
}

void DialogueBox::Open(Character character, std::string msgid) {
  // One line per spoken key: scripted runs read from the log who said what, when.
  eng::Log::Info("Dialogue " + msgid);
  LocalizationManager* loc = LocalizationManager::Instance();
  if (auto* img = img_dialogue.get()) {
    const auto i = static_cast<std::size_t>(character);
    img->sprite = i < sprites_dialogue.size() ? sprites_dialogue[i] : nullptr;
  }
  if (auto* t = txt_msg.get()) t->text = loc->Get(msgid);

  // The key names the recording too; a language without recordings has an empty
  // folder, so the line shows in silence.
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  if (fx) fx->PlayVoice(std::string("AudioFiles/voices/") + eng::LanguageName(loc->CurLanguage()) + "/" + msgid);

  if (eng::CanvasGroup* cg = canvasGroup()) cg->Show();
  if (fx) fx->PlayOneShot(ac_show);

  // Each Open adds a close of its own and keeps the earlier ones: the first to fire
  // hides the box and drops the rest.
  Invoke("Close", kShowSeconds);
}

void DialogueBox::Close() {
  if (eng::CanvasGroup* cg = canvasGroup()) cg->Hide();
  CancelInvoke();
}

}  // namespace kr
