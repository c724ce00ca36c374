#include "game/building/Keepsake.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>

#include "engine/core/AtomicFile.h"
#include "engine/core/BackgroundWork.h"
#include "engine/core/FileRead.h"
#include "engine/runtime/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/render/SoftRaster.h"
#include "engine/render/WorldRenderer.h"
#include "game/building/BuildingGuide.h"

namespace kr::Keepsake {

namespace fs = std::filesystem;

namespace {
std::atomic<std::uint64_t> g_generation{0};
// Pictures still being encoded and written on the engine's background threads.
std::mutex g_mutex;
std::condition_variable g_written;
int g_pending = 0;

// A temporary file this old belongs to no write that is still running (a crash left it).
constexpr auto kStalePart = std::chrono::minutes(1);

// The number in "keepsake_000123.png" (six digits or more), or -1 for any other name.
// With `part` the temporary files of writes, "keepsake_000123.png.part.XXXXXXXX", count too.
long long Number(const std::string& name, bool part) {
  constexpr std::string_view head = "keepsake_", tail = ".png";
  if (name.rfind(head, 0) != 0) return -1;
  std::size_t i = head.size(), digits = 0;
  long long n = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i, ++digits) {
    if (digits == 18) return -1;
    n = n * 10 + (name[i] - '0');
  }
  if (digits < 6 || name.compare(i, tail.size(), tail) != 0) return -1;
  i += tail.size();
  if (i == name.size()) return n;
  return part && name.compare(i, 6, ".part.") == 0 ? n : -1;
}

// The folder is ours to list, prune and delete in: a real folder, not a link to one.
bool RealFolder(const fs::path& folder) {
  std::error_code ec;
  return fs::symlink_status(folder, ec).type() == fs::file_type::directory;
}

// The pictures, newest first: regular files only, never a link or anything else under
// a picture's name, and none at all in a folder that is a link.
std::vector<std::pair<long long, fs::path>> Numbered(const fs::path& folder) {
  std::vector<std::pair<long long, fs::path>> out;
  std::error_code ec;
  if (!RealFolder(folder)) return out;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code sec;
    if (long long n = Number(it->path().filename().string(), false);
        n >= 0 && it->symlink_status(sec).type() == fs::file_type::regular)
      out.push_back({n, it->path()});
  }
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first > b.first; });
  return out;
}

// The largest number a name of ours holds: eighteen digits.
constexpr long long kLastNumber = 999'999'999'999'999'999;

// The next free number: past every name of ours, whatever it is, and past the
// temporary files of writes still running (this game's or another's on the same
// folder). Temporary files a crash left behind are removed on the way. A name planted
// at the last number does not stop the pictures: the number goes just past the
// highest one below it with a free number after it. The caller holds the data
// folder's lock.
long long NextNumber(const fs::path& folder) {
  std::vector<long long> taken;
  std::error_code ec;
  const auto now = fs::file_time_type::clock::now();
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const long long n = Number(name, true);
    if (n < 0) continue;
    std::error_code sec;
    if (name.find(".part.") != std::string::npos && it->symlink_status(sec).type() == fs::file_type::regular) {
      const auto when = it->last_write_time(sec);
      if (!sec && now - when > kStalePart) {
        fs::remove(it->path(), sec);
        continue;
      }
    }
    taken.push_back(n);
  }
  std::sort(taken.begin(), taken.end());
  taken.erase(std::unique(taken.begin(), taken.end()), taken.end());
  for (std::size_t i = taken.size(); i-- > 0;)
    if (taken[i] < kLastNumber && (i + 1 == taken.size() || taken[i + 1] != taken[i] + 1)) return taken[i] + 1;
  // No gap above any name: 1 when it is free; with every number taken, the last one,
  // whose write then fails with its line.
  return taken.empty() || taken.front() > 1 ? 1 : kLastNumber;
}

bool Drawable(const eng::Texture* t) {
  SDL_Surface* s = t ? t->surface() : nullptr;
  return s && s->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(s);
}

void DrawSprite(eng::soft::Pixels dst, const eng::Texture& tex, const eng::Vec2 q[4], const eng::Vec2 uv[4],
                eng::Color c) {
  SDL_Surface* s = tex.surface();
  const eng::soft::ConstPixels src{static_cast<const std::uint32_t*>(s->pixels), s->w, s->h, s->pitch / 4};
  auto b = [](float v) { return std::uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
  eng::soft::DrawQuad(dst, &src, q, uv, {b(c.r), b(c.g), b(c.b), b(c.a)}, tex.opaque() && c.a >= 1);
}

bool Fail(const std::string& why) {
  eng::Log::Error("Could not save the keepsake picture: " + why);
  return false;
}

// The PNG of the picture in memory (about a megabyte), so every byte that reaches the
// disk goes through one checked write.
bool EncodePng(std::vector<std::uint32_t>& px, std::vector<std::uint8_t>& out, std::string& why) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGBA32);
  SDL_RWops* rw = s ? SDL_AllocRW() : nullptr;
  if (!rw) {
    why = SDL_GetError();
    if (s) SDL_FreeSurface(s);
    return false;
  }
  rw->type = SDL_RWOPS_UNKNOWN;
  rw->hidden.unknown.data1 = &out;
  rw->size = [](SDL_RWops* c) -> Sint64 { return Sint64(static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1)->size()); };
  rw->seek = [](SDL_RWops* c, Sint64 offset, int whence) -> Sint64 {
    const auto* v = static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1);
    return offset == 0 && whence != RW_SEEK_SET ? Sint64(v->size()) : -1;  // only "where are we"
  };
  rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  rw->write = [](SDL_RWops* c, const void* p, size_t size, size_t num) -> size_t {
    auto* v = static_cast<std::vector<std::uint8_t>*>(c->hidden.unknown.data1);
    const auto* b = static_cast<const std::uint8_t*>(p);
    v->insert(v->end(), b, b + size * num);
    return num;
  };
  rw->close = [](SDL_RWops* c) -> int {
    SDL_FreeRW(c);
    return 0;
  };
  const int rc = IMG_SavePNG_RW(s, rw, 1);
  SDL_FreeSurface(s);
  if (rc != 0) why = std::string("encoding the picture: ") + IMG_GetError();
  return rc == 0;
}
}  // namespace

fs::path Folder() { return eng::Engine::Get().dataDir() / "keepsakes"; }

std::vector<fs::path> List() {
  std::vector<fs::path> out;
  for (auto& [n, p] : Numbered(Folder())) out.push_back(p);
  return out;
}

std::uint64_t Generation() { return g_generation.load(); }

void Flush() {
  std::unique_lock lock(g_mutex);
  g_written.wait(lock, [] { return g_pending == 0; });
}

namespace {
// On a background thread: the picture whole under its own name, or nothing (the old
// pictures kept); then the newest kKept stay.
void Write(std::vector<std::uint32_t>& px, eng::AtomicFile& file, const fs::path& dataDir) {
  std::vector<std::uint8_t> png;
  std::string why;
  if (!EncodePng(px, png, why) || !file.Write(png.data(), png.size(), &why) || !file.Commit(/*replace=*/false, &why)) {
    file.Abandon();
    Fail(why);
    return;
  }
  {
    eng::FolderLock lock(dataDir);
    const auto all = Numbered(file.path().parent_path());
    std::error_code ec;
    for (std::size_t i = kKept; i < all.size(); ++i) fs::remove(all[i].second, ec);
  }
  ++g_generation;
}
}  // namespace

fs::path Save(const eng::Object& site, const eng::Camera& cam, const std::vector<eng::SpritePtr>& friends) {
  std::vector<std::uint32_t> px(std::size_t(kWidth) * kHeight, 0xff000000u | 0xf5d89fu);  // the sky's blue
  const eng::soft::Pixels dst{px.data(), kWidth, kHeight, kWidth};

  // The camera's view at the picture's shape, world to picture pixels (y down).
  const float halfH = cam.orthographicSize, halfW = halfH * float(kWidth) / float(kHeight);
  const eng::Vec2 centre = cam.transform().position();
  const float scale = float(kHeight) / (2 * halfH);
  auto toPicture = [&](eng::Vec2 w) { return eng::Vec2{(w.x - centre.x + halfW) * scale, (centre.y + halfH - w.y) * scale}; };

  std::vector<eng::SpriteRenderer*> sprites = site.GetComponentsInChildren<eng::SpriteRenderer>();
  std::stable_sort(sprites.begin(), sprites.end(), [](auto* a, auto* b) { return a->sortingOrder < b->sortingOrder; });
  for (eng::SpriteRenderer* sr : sprites) {
    eng::Vec2 q[4], uv[4];
    // The guide stands behind a finished building and adds nothing to it.
    if (dynamic_cast<BuildingGuide*>(sr)) continue;
    if (!sr->isActiveAndEnabled() || !sr->WorldQuad(q, uv) || !Drawable(sr->sprite->texture.get())) continue;
    for (auto& p : q) p = toPicture(p);
    DrawSprite(dst, *sr->sprite->texture, q, uv, sr->color);
  }
  // The four friends in a row along the bottom-left.
  const float size = kHeight * 0.22f, gap = size * 0.12f;
  for (std::size_t i = 0; i < friends.size(); ++i) {
    const eng::SpritePtr& f = friends[i];
    if (!f || !Drawable(f->texture.get())) continue;
    const float x0 = gap + float(i) * (size + gap), y1 = kHeight - gap;
    const eng::Vec2 q[4] = {{x0, y1}, {x0 + size, y1}, {x0 + size, y1 - size}, {x0, y1 - size}};
    const eng::Vec2 uv[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    DrawSprite(dst, *f->texture, q, uv, eng::Color::White());
  }

  const fs::path dataDir = eng::Engine::Get().dataDir(), folder = Folder();
  std::string why;
  if (!eng::EnsureRealFolder(folder, &why)) {
    Fail(why);
    return {};
  }
  // A fresh process state (the tests') starts with every write done.
  static const bool flushOnReset = (eng::RegisterStaticReset([] { Flush(); }), true);
  (void)flushOnReset;
  // The number and the temporary file that holds it are taken under the data folder's
  // lock, so two games on one folder never take the same number.
  auto file = std::make_shared<eng::AtomicFile>();
  fs::path path;
  {
    eng::FolderLock lock(dataDir);
    char name[40];
    std::snprintf(name, sizeof name, "keepsake_%06lld.png", NextNumber(folder));
    if (!file->Create(folder, name, &why)) {
      Fail(why);
      return {};
    }
    path = folder / name;
  }
  {
    std::lock_guard lock(g_mutex);
    ++g_pending;
  }
  eng::background::Run([px = std::move(px), file, dataDir]() mutable {
    Write(px, *file, dataDir);
    file.reset();
    std::lock_guard lock(g_mutex);
    --g_pending;
    g_written.notify_all();
  });
  return path;
}

namespace {
// One of ours: a picture's name, straight in the keepsake folder.
bool IsPicture(const fs::path& p) {
  return p.parent_path() == Folder() && Number(p.filename().string(), false) >= 0 && RealFolder(Folder());
}
}  // namespace

bool Delete(const fs::path& picture, std::string* why) {
  auto no = [&](const std::string& w) {
    if (why) *why = picture.filename().string() + " " + w;
    return false;
  };
  if (!IsPicture(picture)) return no("is not a keepsake picture");
  eng::FolderLock lock(eng::Engine::Get().dataDir());
  std::error_code ec;
  const fs::file_type type = fs::symlink_status(picture, ec).type();
  if (type == fs::file_type::not_found) {
    ++g_generation;  // gone meanwhile (another game's pruning): the lists look again
    return no("is gone already");
  }
  if (type != fs::file_type::regular) return no(std::string("is ") + eng::KindOf(type) + ", not a picture file");
  if (!fs::remove(picture, ec)) return no("cannot be removed: " + ec.message());
  ++g_generation;
  return true;
}

bool Read(const fs::path& picture, std::vector<std::uint8_t>& out, std::string* why) {
  std::string bytes, w;
  std::error_code ec;
  if (!IsPicture(picture)) w = "not a keepsake picture";
  else if (fs::symlink_status(picture, ec).type() != fs::file_type::regular) w = "not a picture file";
  else if (eng::ReadRegularFile(picture, kMaxBytes, bytes, w) != eng::FileReadStatus::Ok && w.empty())
    w = "missing, too large or not a picture file";
  if (!w.empty()) {
    if (why) *why = picture.filename().string() + ": " + w;
    return false;
  }
  out.assign(bytes.begin(), bytes.end());
  return true;
}

}  // namespace kr::Keepsake
