/*
 * Shows one keepsake at a time, taking both the list and the decoded sprites from the strip.
 * Opening, turning and deleting all end in Show(), which brings the index back into range and
 * records the path on display. Deleting and copying pass the gate first and then act on that
 * recorded path, not on the index.
 */
#include "game/building/Panel_Album.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/PictureExport.h"
#include "engine/runtime/Engine.h"
#include "game/building/Keepsake.h"
#include "game/building/Panel_Keepsakes.h"
#include "game/ui/Panel_ParentGate.h"

namespace kr {

KR_METHODS(Panel_Album, KR_BIND(Panel_Album, HideNotice))

void Panel_Album::OpenAt(int index) {
  index_ = index;
  HideNotice();
  Show();
  Panel::Open();
}

void Panel_Album::Close() {
  // A timer left running would cut short a notice shown after the next opening.
  CancelInvoke("HideNotice");
  HideNotice();
  Panel::Close();
}

void Panel_Album::Update() {
  eng::Image* img = img_picture.get();
  // Show() leaves the sprite null while the strip is still decoding, so this asks again each
  // update until one arrives.
  if (!img || img->sprite || shown_.empty() || !isOpen()) return;
  if (Panel_Keepsakes* s = strip.get()) img->sprite = s->SpriteOf(shown_);
}

void Panel_Album::Turn(int step) {
  index_ += step;
  Show();
}

void Panel_Album::Show() {
  Panel_Keepsakes* s = strip.get();
  const int n = s ? s->pictureCount() : 0;
  if (n == 0) {
    // With no path recorded, a delete or copy that comes through the gate later does nothing.
    shown_.clear();
    if (eng::Image* img = img_picture.get()) img->sprite = nullptr;
    if (isOpen()) Close();
    return;
  }
  // Deleting the last of five pictures leaves index 4 with n 4, so the album steps back to 3.
  index_ = std::clamp(index_, 0, n - 1);
  shown_ = s->pictureAt(index_);
  if (eng::Image* img = img_picture.get()) img->sprite = s->SpriteOf(shown_);
}

void Panel_Album::OnPointerDown(const eng::PointerEvent& ev) {
  pressAt_ = ev.position;
  pressed_ = true;
}

void Panel_Album::OnPointerUp(const eng::PointerEvent& ev) {
  if (!pressed_) return;
  pressed_ = false;
  // Only sideways travel counts: from x 500 to 430 is -70 and turns on, while 500 to 450 does
  // nothing.
  const float dx = ev.position.x - pressAt_.x;
  // A swipe to the left brings the next picture in from the right.
  if (dx <= -kSwipePixels) Turn(+1);
  else if (dx >= kSwipePixels) Turn(-1);
}

namespace {
void ThroughGate(Panel_Album* album, void (Panel_Album::*then)()) {
  auto* gate = eng::Engine::Get().FindObjectOfType<Panel_ParentGate>(true);
  if (!gate) return;
  // The answer may come after the album is gone, so the callback holds a Ref and checks it.
  gate->Ask([r = eng::Ref<Panel_Album>(album), then] {
    if (Panel_Album* a = r.get()) (a->*then)();
  });
}
}  // namespace

void Panel_Album::OnClick_Delete() { ThroughGate(this, &Panel_Album::DeleteShown); }
void Panel_Album::OnClick_SaveCopy() { ThroughGate(this, &Panel_Album::SaveShownCopy); }

void Panel_Album::DeleteShown() {
  if (shown_.empty()) return;
  std::string why;
  if (Keepsake::Delete(shown_, &why)) eng::Log::Info("Deleted the keepsake picture " + shown_.filename().string());
  else eng::Log::Error("Could not delete the keepsake picture: " + why);
  // The strip and the album show the folder as it is now, also after a failure: a
  // picture another game removed meanwhile goes from view.
  if (Panel_Keepsakes* s = strip.get()) s->Refresh();
  Show();  // the next one takes its place; none left closes the album
}

void Panel_Album::SaveShownCopy() {
  if (shown_.empty()) return;
  std::vector<std::uint8_t> png;
  std::string why;
  eng::PictureExport::Result r;
  if (Keepsake::Read(shown_, png, &why)) r = eng::PictureExport::Save(png, shown_.filename().string());
  else r.why = why;
  if (!r.ok) {
    eng::Log::Error("Could not save a copy of the keepsake picture: " + r.why);
    return;
  }
  eng::Log::Info("Saved a copy of the keepsake picture as " + r.where);
  if (eng::Text* t = txt_notice.get()) {
    t->text = std::filesystem::path(r.where).filename().string();
    t->gameObject()->SetActive(true);
  }
  // Without this, a second copy made 3 seconds after the first would lose its notice after 1
  // second.
  CancelInvoke("HideNotice");
  Invoke("HideNotice", kNoticeSeconds);
}

void Panel_Album::HideNotice() {
  if (eng::Text* t = txt_notice.get()) t->gameObject()->SetActive(false);
}

}  // namespace kr
