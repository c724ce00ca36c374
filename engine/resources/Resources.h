#pragma once
// Resources by path under the built assets folder, without extension, as the game
// names them ("AudioFiles/bgm", "Datas/KelvoRigsData - Localization"). Loaded once
// and cached. A missing resource is null (or empty), never an error.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/render/Texture.h"

namespace eng::Resources {

std::shared_ptr<Texture> LoadTexture(std::string_view path);
// Decodes the pictures of `paths` not loaded yet, side by side on the engine's pool
// (one after another where there are no threads), and caches them, so that the frame
// that first shows one finds it ready instead of decoding it.
void PreloadTextures(const std::vector<std::string>& paths);
// Whether LoadTexture(path) would answer from the cache without decoding anything.
bool TextureCached(std::string_view path);
// A sprite over the whole texture; ppu and pivot as given (cached per path and settings).
SpritePtr LoadSprite(std::string_view path, Vec2 pivot = {0.5f, 0.5f}, float ppu = 100);
AudioClip LoadAudioClip(std::string_view path);
// Every clip directly in the folder, sorted by name.
std::vector<AudioClip> LoadAllAudioClips(std::string_view folder);
// Decodes the clips of `paths` not loaded yet, side by side on the engine's pool (one
// after another where there are no threads), and caches them, so that playing one
// later finds it ready instead of decoding it in that frame.
void PreloadAudioClips(const std::vector<std::string>& paths);
// Whether LoadAudioClip(path) would answer from the cache (a clip, or one known to be
// missing) without decoding anything.
bool AudioClipCached(std::string_view path);
// UTF-8 text; nullopt when missing.
std::optional<std::string> LoadText(std::string_view path);
// Drops the caches (tests that write their own assets).
void Clear();

}  // namespace eng::Resources
