#pragma once
// The lobby's keepsake strip: the saved pictures of finished buildings, newest
// first, in a row the child swipes through. Its lobby control shows only once there
// is a picture to see. A panel like the others, so the back key closes it. The
// pictures are decoded on the engine's background threads (a file from the data
// folder is outside input: checked against the picture budget before it is decoded);
// each shows once it is ready, and one that cannot be read is left out with one line.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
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
  // The picture file at `index` of the row (newest first), or an empty path.
  std::filesystem::path pictureAt(int index) const;
  // Its sprite, as loaded for the row (null for a file not in the row).
  eng::SpritePtr SpriteOf(const std::filesystem::path& file) const;
  // Lays the row out anew from the pictures on disk (after one was deleted); with
  // none left the strip closes.
  void Refresh();
  // Where a tap on the row landed (screen pixels, y-up): the picture there, or -1.
  int PictureAtScreen(eng::Vec2 screen) const;

 private:
  // The pictures the strip shows: the newest kKept, less those that could not be read.
  std::vector<std::filesystem::path> Kept() const;
  void Fill();
  // With no picture left to show, the strip closes and its lobby control goes.
  void LeaveIfEmpty();
  void Load(const std::filesystem::path& file);
  void Loaded(const std::filesystem::path& file, std::shared_ptr<eng::Texture> tex, const std::string& why);
  std::vector<std::filesystem::path> shown_;
  std::vector<eng::Ref<eng::Object>> pictures_;  // the row's picture objects, as shown_
  // By file, kept while it stays on the list: the picture, or null while it is decoded.
  std::map<std::filesystem::path, eng::SpritePtr> loaded_;
  std::set<std::filesystem::path> failed_;  // could not be read in this run: left out
  std::uint64_t seenGeneration_ = ~0ull;
  bool any_ = false;
};

}  // namespace kr
