#include "game/building/Keepsake.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <cstdio>
#include <string>
#include <system_error>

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
// Pictures are encoded and written one after another on a worker (a PNG takes
// longer than a frame); the last write, and the number it took in which folder.
std::mutex g_mutex;
std::shared_future<void> g_lastWrite;
fs::path g_reservedFolder;
long g_reserved = 0;

// The number in "keepsake_000123.png", or -1 for any other name.
long Number(const fs::path& p) {
  const std::string name = p.filename().string();
  long n = -1;
  char tail[8] = {};
  if (std::sscanf(name.c_str(), "keepsake_%6ld%7s", &n, tail) != 2 || std::string(tail) != ".png") return -1;
  return n;
}

std::vector<std::pair<long, fs::path>> Numbered(const fs::path& folder) {
  std::vector<std::pair<long, fs::path>> out;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (long n = Number(it->path()); n >= 0 && it->is_regular_file(ec)) out.push_back({n, it->path()});
  std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.first > b.first; });
  return out;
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

bool WritePng(std::vector<std::uint32_t>& px, const fs::path& file) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kWidth, kHeight, 32, kWidth * 4, SDL_PIXELFORMAT_RGBA32);
  if (!s) return Fail(SDL_GetError());
  const int rc = IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  return rc == 0 || Fail(file.string() + ": " + IMG_GetError());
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
  std::shared_future<void> last;
  {
    std::lock_guard lock(g_mutex);
    last = g_lastWrite;
  }
  if (last.valid()) last.wait();
}

namespace {
// On the worker: the picture whole under its own name, or nothing; then the newest kKept stay.
void Write(std::vector<std::uint32_t> px, fs::path folder, fs::path file) {
  std::error_code ec;
  fs::path part = file;
  part += ".part";
  if (!WritePng(px, part)) {
    fs::remove(part, ec);
    return;
  }
  fs::rename(part, file, ec);
  if (ec) {
    Fail(file.string() + ": " + ec.message());
    fs::remove(part, ec);
    return;
  }
  const auto all = Numbered(folder);
  for (std::size_t i = kKept; i < all.size(); ++i) fs::remove(all[i].second, ec);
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

  const fs::path folder = Folder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    Fail(folder.string() + ": " + ec.message());
    return {};
  }
  // A fresh process state (the tests') starts with every write done.
  static const bool flushOnReset = (eng::RegisterStaticReset([] { Flush(); }), true);
  (void)flushOnReset;
  std::lock_guard lock(g_mutex);
  // The next number after the newest picture, counting one still being written.
  const auto existing = Numbered(folder);
  long next = existing.empty() ? 1 : existing.front().first + 1;
  const bool writing = g_lastWrite.valid() && g_lastWrite.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
  if (writing && folder == g_reservedFolder) next = std::max(next, g_reserved + 1);
  g_reservedFolder = folder;
  g_reserved = next;
  char name[32];
  std::snprintf(name, sizeof name, "keepsake_%06ld.png", next);
  const fs::path file = folder / name;
  std::shared_future<void> before = g_lastWrite;
  g_lastWrite = std::async(std::launch::async, [px = std::move(px), folder, file, before]() mutable {
                  if (before.valid()) before.wait();
                  Write(std::move(px), folder, file);
                  SDL_TLSCleanup();  // the error text SDL keeps for this thread, which SDL did not start
                }).share();
  return file;
}

}  // namespace kr::Keepsake
