#include "game/ui/MessageBox.h"

#include "engine/core/Object.h"
#include "engine/core/SceneTree.h"

namespace kr {

eng::CanvasGroup* MessageBox::canvasGroup() {
  if (!cg) cg = GetComponent<eng::CanvasGroup>();
  return cg.get();
}

namespace {
// Message boxes showing a message now; emptied with the process statics.
int& OpenBoxes() {
  static int* n = [] {
    auto* c = new int(0);
    eng::RegisterStaticReset([c] { *c = 0; });
    return c;
  }();
  return *n;
}
}  // namespace

bool MessageBox::AnyOpen() { return OpenBoxes() > 0; }

bool MessageBox::AddMessage(std::string msg, Type type, std::function<void(bool)> callback) {
  if (open && curMsg_ == msg && curType_ == type) return false;
  for (const Message& m : list_msgs)
    if (m.msg == msg && m.type == type) return false;
  list_msgs.push_back({std::move(msg), type, std::move(callback)});
  if (!open) CheckMessage();
  return true;
}

void MessageBox::CheckMessage() {
  if (list_msgs.empty()) {
    Close();
    return;
  }
  Message m = std::move(list_msgs.front());
  for (std::size_t i = 0; i < btngroups.size(); ++i)
    if (eng::Object* g = btngroups[i].get()) g->SetActive(int(i) == int(m.type));
  if (eng::Text* t = txt_msg.get()) t->text = m.msg;
  curMsg_ = m.msg;
  curType_ = m.type;
  list_msgs.pop_front();
  curCallback = std::move(m.callback);
  Open();
}

void MessageBox::Answer(bool result) {
  // The action runs while the box is still open, so a message it queues waits its turn.
  curMsg_.clear();  // answered: the same question may be asked again from here on
  if (curCallback) {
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
  Recount();
}

void MessageBox::Close() {
  if (eng::CanvasGroup* g = canvasGroup()) g->Hide();
  open = false;
  curMsg_.clear();
  Recount();
}

void MessageBox::Recount() {
  const bool want = open && isActiveAndEnabled();
  if (want == counted_) return;
  counted_ = want;
  OpenBoxes() += want ? 1 : -1;
}

void MessageBox::OnDisable() {
  if (counted_) --OpenBoxes();
  counted_ = false;
}

}  // namespace kr
