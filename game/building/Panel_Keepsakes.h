#pragma once
// The lobby's keepsake strip: the saved pictures of finished buildings, newest
// first, in a row the child swipes through. Its lobby control shows only once there
// is a picture to see. A panel like the others, so the back key closes it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <vector>

#include "engine/ui/ScrollRect.h"
#include "game/ui/Panel.h"

namespace kr {

class Panel_Keepsakes : public Panel {
  KR_COMPONENT(Panel_Keepsakes, Panel)
 public:
  // Scene wiring.
  eng::Ref<eng::ScrollRect> strip;
  eng::Ref<eng::RectTransform> content;  // the row of pictures, inside the strip
  eng::Ref<eng::Object> obj_control;     // the lobby control that opens the panel
  eng::Vec2 pictureSize{640, 360};
  float spacing = 40;

  // Lays out the pictures anew and shows them, the newest at the start.
  void Open() override;
  // The control follows whether any picture exists.
  void Update() override;
  int pictureCount() const { return int(shown_.size()); }

 private:
  void Fill();
  std::vector<std::filesystem::path> shown_;
  std::map<std::filesystem::path, eng::SpritePtr> loaded_;  // by file, kept while it stays on the list
  std::uint64_t seenGeneration_ = ~0ull;
  bool any_ = false;
};

}  // namespace kr
