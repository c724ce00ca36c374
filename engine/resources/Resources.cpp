/*
 * Finds assets by path under the assets folder, decodes them and caches the results by path. Load
 * functions look in the cache first and decode on a miss; the preload functions fill the same
 * caches ahead of time, with the decoding shared out over the worker pool. The caches have no
 * lock, so pool jobs only decode and the calling thread does the inserting. Failed decodes are
 * cached as well, so a missing texture or clip is not looked for again until Clear. Text is read
 * anew on each call.
 */
#include "engine/resources/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "engine/core/FileRead.h"
#include "engine/core/Log.h"
#include "engine/core/SceneTree.h"
#include "engine/core/WorkerPool.h"
#include "engine/render/TextureFile.h"

namespace eng::Resources {
namespace fs = std::filesystem;
namespace {
// std::less<> lets a string_view be looked up without building a string.
std::map<std::string, std::shared_ptr<Texture>, std::less<>> g_textures;
std::map<std::string, SpritePtr, std::less<>> g_sprites;
std::map<std::string, AudioClip, std::less<>> g_clips;

// The root is not part of any cache key, so entries loaded under one assets folder are still
// returned after it changes, until Clear.
fs::path Root() {
  SceneTree* e = SceneTree::TryGet();
  return e ? e->assetsDir() : fs::path(KR_DEFAULT_ASSETS);
}

// Resource paths never leave the assets folder.
bool Safe(std::string_view path) {
  if (path.empty() || path.front() == '/') return false;
  // Normalising first settles inner steps: "a/../b" becomes "b" and passes, while "a/../../b"
  // becomes "../b" and is refused.
  return fs::path(path).lexically_normal().string().rfind("..", 0) != 0;
}

std::optional<fs::path> Resolve(std::string_view path, std::initializer_list<const char*> exts) {
  if (!Safe(path)) return std::nullopt;
  fs::path base = Root() / fs::path(path);
  for (const char* ext : exts) {
    fs::path p = base;
    // The extension is appended, not substituted, and the first match in the list wins. An empty
    // entry accepts a path that already carries its extension: for "a.png", DecodeTexture tries
    // "a.png.tex", "a.png.png", then "a.png".
    p += ext;
    std::error_code ec;
    if (fs::is_regular_file(p, ec)) return p;
  }
  return std::nullopt;
}

// The content build's pixel file first; its PNG when that is missing or unreadable.
std::shared_ptr<Texture> DecodeTexture(std::string_view path) {
  std::shared_ptr<Texture> t;
  if (auto f = Resolve(path, {texture_file::kExtension})) t = Texture::FromFile(f->string(), std::string(path));
  if (!t)
    if (auto f = Resolve(path, {".png", ""})) t = Texture::FromFile(f->string(), std::string(path));
  return t;
}

AudioClip DecodeClip(std::string_view path) {
  AudioClip c;
  if (auto f = Resolve(path, {".wav", ".ogg", ""})) c = DecodeAudioFile(f->string(), std::string(path));
  return c;
}

// Decodes the paths not in `cache` yet side by side on the engine's pool; the pool only
// decodes, the cache is filled here, on the calling thread.
template <class Value>
void Preload(std::map<std::string, Value, std::less<>>& cache, const std::vector<std::string>& paths,
             Value (*decode)(std::string_view)) {
  std::vector<std::string> wanted;
  // A path listed twice is decoded once.
  for (const std::string& p : paths)
    if (!cache.count(p) && std::find(wanted.begin(), wanted.end(), p) == wanted.end()) wanted.push_back(p);
  // Sized in full before any job is submitted: the jobs hold references into wanted and decoded,
  // so neither vector may grow or go away until all have been waited for.
  std::vector<Value> decoded(wanted.size());
  std::vector<WorkerPool::Job> decoding;
  for (std::size_t i = 0; i < wanted.size(); ++i)
    decoding.push_back(WorkerPool::Shared().Submit([decode, &path = wanted[i], &v = decoded[i]] { v = decode(path); }));
  for (auto& job : decoding) job.Wait();
  for (std::size_t i = 0; i < wanted.size(); ++i) cache.emplace(wanted[i], decoded[i]);
}
}  // namespace

std::shared_ptr<Texture> LoadTexture(std::string_view path) {
  auto it = g_textures.find(path);
  if (it != g_textures.end()) return it->second;
  std::shared_ptr<Texture> t = DecodeTexture(path);
  // A null result is stored too.
  g_textures.emplace(std::string(path), t);
  return t;
}

void PreloadTextures(const std::vector<std::string>& paths) { Preload(g_textures, paths, DecodeTexture); }

bool TextureCached(std::string_view path) { return g_textures.find(path) != g_textures.end(); }

SpritePtr LoadSprite(std::string_view path, Vec2 pivot, float ppu) {
  // Pivot and scale belong to the key, as in "ui/a|0.500000,0.500000|100.000000". Sprites that
  // differ only in these share one texture, and callers with the same key get the same Sprite
  // object, so an edit through one pointer shows in all.
  std::string key = std::string(path) + "|" + std::to_string(pivot.x) + "," + std::to_string(pivot.y) + "|" +
                    std::to_string(ppu);
  auto it = g_sprites.find(key);
  if (it != g_sprites.end()) return it->second;
  SpritePtr s = MakeSprite(LoadTexture(path), pivot, ppu);
  g_sprites.emplace(key, s);
  return s;
}

AudioClip LoadAudioClip(std::string_view path) {
  auto it = g_clips.find(path);
  if (it != g_clips.end()) return it->second;
  AudioClip c = DecodeClip(path);
  g_clips.emplace(std::string(path), c);
  return c;
}

std::vector<AudioClip> LoadAllAudioClips(std::string_view folder) {
  std::vector<AudioClip> out;
  // An empty folder name is refused here, so the assets root itself cannot be listed this way.
  if (!Safe(folder)) return out;
  std::error_code ec;
  fs::path dir = Root() / fs::path(folder);
  if (!fs::is_directory(dir, ec)) return out;
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir, ec)) {
    auto ext = e.path().extension().string();
    // The stem is kept because DecodeClip adds the extension again. Subfolders are not searched.
    if (e.is_regular_file() && (ext == ".wav" || ext == ".ogg")) names.push_back(e.path().stem().string());
  }
  // Directory order is unspecified; sorting gives the clips a repeatable order.
  std::sort(names.begin(), names.end());
  std::vector<std::string> paths;
  for (const std::string& name : names) paths.push_back(std::string(folder) + "/" + name);
  // After this the loads below are cache lookups, and clips that test false are left out.
  PreloadAudioClips(paths);
  for (const std::string& p : paths)
    if (AudioClip c = LoadAudioClip(p)) out.push_back(c);
  return out;
}

void PreloadAudioClips(const std::vector<std::string>& paths) { Preload(g_clips, paths, DecodeClip); }

bool AudioClipCached(std::string_view path) { return g_clips.find(path) != g_clips.end(); }

std::optional<std::string> LoadText(std::string_view path) {
  auto f = Resolve(path, {".csv", ".txt", ".json", ""});
  if (!f) return std::nullopt;
  std::string text, why;
  if (ReadRegularFile(*f, std::size_t(64) << 20, text, why) != FileReadStatus::Ok) {
    // A failure that leaves `why` empty returns nullopt without a log line.
    if (!why.empty()) Log::Error("Resources: cannot read " + f->string() + " (" + why + ")");
    return std::nullopt;
  }
  return text;
}

// Textures and sprites still held elsewhere live on through their shared pointers; loading such a
// path again makes a separate object.
void Clear() {
  g_textures.clear();
  g_sprites.clear();
  g_clips.clear();
}

}  // namespace eng::Resources
