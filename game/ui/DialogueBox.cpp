#include "game/ui/DialogueBox.h"

#include <algorithm>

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

  // The key names the recording too, in the voices of the text shown (English for a
  // language the table has no column for, whose text shows in English).
  AudioFX_Manager* fx = AudioFX_Manager::Instance();
  eng::AudioClip voice;
  if (fx) voice = fx->PlayVoice("AudioFiles/voices/" + loc->VoiceFolder() + "/" + msgid);

  if (eng::CanvasGroup* cg = canvasGroup()) cg->Show();
  if (fx) fx->PlayOneShot(ac_show);

  // The bubble stays until its voice has ended (and at least kShowSeconds): an Open
  // replaces an earlier close, so a line said over another is not cut short by the
  // first one's close.
  CancelInvoke("Close");
  const double voiceSeconds = voice ? voice->length() + kAfterVoiceSeconds : 0.0;
  Invoke("Close", float(std::max<double>(kShowSeconds, voiceSeconds)));
}

void DialogueBox::Close() {
  if (eng::CanvasGroup* cg = canvasGroup()) cg->Hide();
  CancelInvoke();
}

}  // namespace kr
