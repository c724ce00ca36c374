#include "game/building/Panel_Keepsakes.h"

#include "engine/core/BackgroundWork.h"
#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/PictureDecode.h"
#include "engine/render/Texture.h"
#include "engine/runtime/Engine.h"
#include "game/building/Keepsake.h"

namespace kr {

namespace {
// A keepsake is a PNG of a few hundred kilobytes; a file far larger is not one of ours.
constexpr std::size_t kMaxKeepsakeBytes = 16 << 20;
// A keepsake is kWidth x kHeight pixels. A picture in the folder with more pixels is
// not one of ours and is left out; one of another shape is fitted within a keepsake's
// size. So pictures planted there cost no more memory than the real ones.
constexpr eng::DecodeOptions kKeepsakeDecode{std::int64_t(Keepsake::kWidth) * Keepsake::kHeight, Keepsake::kWidth,
                                             Keepsake::kHeight};
}  // namespace

void Panel_Keepsakes::Update() {
  if (seenGeneration_ != Keepsake::Generation()) {
    seenGeneration_ = Keepsake::Generation();
    // A picture this run found it cannot read does not count.
    any_ = !Kept().empty();
  }
  if (eng::Object* c = obj_control.get(); c && c->activeSelf() != any_) c->SetActive(any_);
}

void Panel_Keepsakes::Open() {
  Fill();
  if (shown_.empty()) {
    any_ = false;  // nothing this run can show: the control goes and the panel stays shut
    return;
  }
  Panel::Open();
}

void Panel_Keepsakes::Refresh() {
  Fill();
  seenGeneration_ = ~0ull;  // the lobby control looks again
  LeaveIfEmpty();
}

void Panel_Keepsakes::LeaveIfEmpty() {
  if (!shown_.empty()) return;
  // Nothing left to show: no empty strip, and no control that opens one.
  any_ = false;
  if (isOpen()) Close();
}

std::filesystem::path Panel_Keepsakes::pictureAt(int index) const {
  return index >= 0 && index < int(shown_.size()) ? shown_[std::size_t(index)] : std::filesystem::path();
}

eng::SpritePtr Panel_Keepsakes::SpriteOf(const std::filesystem::path& file) const {
  auto it = loaded_.find(file);
  return it != loaded_.end() ? it->second : nullptr;
}

int Panel_Keepsakes::PictureAtScreen(eng::Vec2 screen) const {
  for (std::size_t i = 0; i < pictures_.size(); ++i)
    if (const eng::Object* o = pictures_[i].get())
      if (const auto* rt = o->GetComponent<eng::RectTransform>(); rt && rt->ScreenRect().Contains(screen)) return int(i);
  return -1;
}

void Panel_Keepsakes::Load(const std::filesystem::path& file) {
  loaded_[file] = nullptr;
  eng::SceneTree* tree = &eng::Engine::Get();
  std::shared_ptr<const eng::LifeToken> token = lifeToken();
  eng::background::Run([this, tree, token, file] {
    std::string bytes, why;
    std::shared_ptr<eng::Texture> tex;
    switch (eng::ReadRegularFile(file, kMaxKeepsakeBytes, bytes, why)) {
      case eng::FileReadStatus::Ok: {
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        tex = eng::DecodePicture(data, file.filename().string(), kKeepsakeDecode, &why);
        break;
      }
      case eng::FileReadStatus::Missing: why = "is gone"; break;
      case eng::FileReadStatus::TooLarge: why = "is larger than a keepsake can be"; break;
      case eng::FileReadStatus::Unreadable: why = "cannot be read (" + why + ")"; break;
    }
    // `this` is touched only on the main thread, and only while the token says it lives.
    tree->PostToMain(token, [this, file, tex = std::move(tex), why] { Loaded(file, tex, why); });
  });
}

void Panel_Keepsakes::Loaded(const std::filesystem::path& file, std::shared_ptr<eng::Texture> tex,
                             const std::string& why) {
  auto it = loaded_.find(file);
  if (it == loaded_.end()) return;  // off the list meanwhile
  if (!tex) {
    eng::Log::Error("Keepsake picture " + file.string() + " left out: it " + why);
    loaded_.erase(it);
    failed_.insert(file);
    Fill();
    LeaveIfEmpty();
    return;
  }
  it->second = eng::MakeSprite(std::move(tex));
  if (eng::RectTransform* row = content.get())
    for (auto& child : row->gameObject()->children())
      if (child->name() == "Keepsake_" + file.stem().string())
        if (auto* img = child->GetComponent<eng::Image>()) {
          img->sprite = it->second;
          child->SetActive(true);
        }
}

std::vector<std::filesystem::path> Panel_Keepsakes::Kept() const {
  // The strip shows what is kept, the newest twelve, less those this run could not
  // read. One that cannot be read does not pull an older one in: with a folder of
  // thousands of files that are not pictures, every one would be tried in turn.
  std::vector<std::filesystem::path> files = Keepsake::List();
  if (files.size() > std::size_t(Keepsake::kKept)) files.resize(std::size_t(Keepsake::kKept));
  std::erase_if(files, [this](const std::filesystem::path& f) { return failed_.count(f) != 0; });
  return files;
}

void Panel_Keepsakes::Fill() {
  eng::RectTransform* row = content.get();
  if (!row) return;
  eng::Engine& e = eng::Engine::Get();
  for (auto& child : row->gameObject()->children()) e.Destroy(child.get());
  shown_ = Kept();
  std::map<std::filesystem::path, eng::SpritePtr> keep;
  pictures_.clear();
  float x = spacing;
  for (const auto& file : shown_) {
    if (auto it = loaded_.find(file); it != loaded_.end()) keep.insert(*it);
    eng::Object* pic = e.CreateObject("Keepsake_" + file.stem().string(), row->gameObject());
    pictures_.push_back(pic);
    pic->AddComponent<eng::RectTransform>()->SetAnchoredBox({0, 0.5f}, {x + pictureSize.x * 0.5f, 0}, pictureSize);
    auto* img = pic->AddComponent<eng::Image>();
    img->raycastTarget = false;  // the strip under it takes the swipe
    img->sprite = keep.count(file) ? keep[file] : nullptr;
    // Shown once its picture is decoded.
    pic->SetActive(img->sprite != nullptr);
    x += pictureSize.x + spacing;
  }
  loaded_ = std::move(keep);
  for (const auto& file : shown_)
    if (!loaded_.count(file)) Load(file);
  row->SetAnchoredBox({0, 0.5f}, {x * 0.5f, 0}, {x, pictureSize.y});
  if (eng::ScrollRect* s = strip.get()) s->SetHorizontalNormalizedPosition(0);
}

}  // namespace kr
