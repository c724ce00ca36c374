/*
 * Shows queued messages one at a time. AddMessage shows a message at once when the box is closed;
 * a button passes its answer to the waiting callback, and CheckMessage then shows the next message
 * or closes the box.
 */
#include "game/ui/MessageBox.h"

#include "engine/core/Object.h"

namespace kr {

eng::CanvasGroup* MessageBox::canvasGroup() {
  if (!cg) cg = GetComponent<eng::CanvasGroup>();
  return cg.get();
}

void MessageBox::AddMessage(std::string msg, Type type, std::function<void(bool)> callback) {
  list_msgs.push_back({std::move(msg), type, std::move(callback)});
  if (!open) CheckMessage();
}

void MessageBox::CheckMessage() {
  if (list_msgs.empty()) {
    Close();
    return;
  }
  Message m = std::move(list_msgs.front());
  // Group 0 shows for YESorNO and group 1 for OK; the others are switched off.
  for (std::size_t i = 0; i < btngroups.size(); ++i)
    if (eng::Object* g = btngroups[i].get()) g->SetActive(int(i) == int(m.type));
  if (eng::Text* t = txt_msg.get()) t->text = m.msg;
  list_msgs.pop_front();
  curCallback = std::move(m.callback);
  Open();
}

void MessageBox::Answer(bool result) {
  // The action runs while the box is still open, so a message it queues waits its turn.
  if (curCallback) {
    // Taken out before the call, so an Answer made from inside it cannot run the same callback
    // twice.
    auto cb = std::move(curCallback);
    curCallback = nullptr;
    cb(result);
  }
  CheckMessage();
}

void MessageBox::OnClick_Yes() { Answer(true); }
void MessageBox::OnClick_No() { Answer(false); }
void MessageBox::OnClick_OK() { Answer(true); }

void MessageBox::Open() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Show();
  open = true;
}

void MessageBox::Close() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Hide();
  open = false;
}

}  // namespace kr
