#pragma once
// The keepsake album: one picture of the lobby strip full screen; a swipe shows the
// next (to the left, older) or the one before. Behind the grown-ups' gate a grown-up
// deletes the picture shown or saves a copy of it where the device keeps pictures
// (the platform's picture export); the copy's name is logged on one info line and
// shown for a moment. A panel like the others, so the back key closes it.
#include <filesystem>
#include <string>
#include <vector>

#include "game/ui/Panel.h"
#include "engine/ui/PointerHandler.h"

namespace kr {

class Panel_Keepsakes;

class Panel_Album : public Panel, public eng::PointerHandler {
  KR_COMPONENT(Panel_Album, Panel)
  KR_METHOD_TABLE()
 public:
  static constexpr float kSwipePixels = 60;   // screen pixels sideways to turn a page
  static constexpr float kNoticeSeconds = 4;

  // Scene wiring.
  eng::Ref<eng::Image> img_picture;
  eng::Ref<Panel_Keepsakes> strip;
  eng::Ref<eng::Text> txt_notice;  // the copy's name, for a moment

  // Opens at picture `index` of the strip.
  void OpenAt(int index);
  void Close() override;
  // A picture still being decoded for the strip shows once it is ready.
  void Update() override;
  // Turns `step` pictures on (+1 the next, older), clamped to the ends.
  void Turn(int step);
  void OnClick_Delete();
  void OnClick_SaveCopy();
  // After the gate.
  void DeleteShown();
  void SaveShownCopy();

  int index() const { return index_; }
  const std::filesystem::path& shown() const { return shown_; }

  void OnPointerDown(const eng::PointerEvent& ev) override;
  void OnPointerUp(const eng::PointerEvent& ev) override;

 private:
  void Show();
  void HideNotice();
  int index_ = 0;
  std::filesystem::path shown_;
  eng::Vec2 pressAt_;
  bool pressed_ = false;
};

}  // namespace kr
