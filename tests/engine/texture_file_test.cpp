// The content build's pixel files: what is written is read back pixel for pixel with
// its coverage flags, edits stay in memory, and a broken file is refused with a reason
// while the picture still loads from its PNG.
#include "engine/render/TextureFile.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "engine/resources/Resources.h"
#include "support/EngineFixture.h"

namespace {

namespace fs = std::filesystem;
namespace tf = eng::texture_file;
using u32 = std::uint32_t;

// An RGBA32 surface filled by f(x, y).
template <class F>
SDL_Surface* Make(int w, int h, F f) {
  // The caller owns the surface and frees it with SDL_FreeSurface. RGBA32 fixes the byte order in
  // memory, so on a little-endian machine a pixel reads as 0xAABBGGRR: 0xFF0000FF is opaque red.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  // The pitch is in bytes and SDL may pad a row, so rows are stepped by pitch / 4 pixels and not
  // by the width.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) static_cast<u32*>(s->pixels)[y * (s->pitch / 4) + x] = f(x, y);
  return s;
}

u32 PixelAt(SDL_Surface* s, int x, int y) { return static_cast<const u32*>(s->pixels)[y * (s->pitch / 4) + x]; }

std::vector<char> Bytes(const fs::path& p) {
  // Binary mode keeps the bytes from being translated on Windows. A file that cannot be opened
  // yields an empty vector.
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
// The temporary stream truncates what was there and closes at the end of the statement, so the
// bytes are written out before the caller opens the file again.
void Put(const fs::path& p, const std::vector<char>& b) { std::ofstream(p, std::ios::binary).write(b.data(), std::streamsize(b.size())); }

TEST(TextureFile, WhatIsWrittenIsReadBackWithItsCoverage) {
  const fs::path dir = test::TempDir("texfile");
  struct Case {
    const char* name;
    u32 (*pixel)(int, int);
    bool opaque, white;
  };
  // Each flag needs every pixel to agree. The second picture is white but for one see-through
  // pixel at (4, 2), and that alone costs it both flags; the first has full alpha everywhere and
  // so is opaque without being white.
  const Case cases[] = {
      {"varied", [](int x, int y) { return u32(x * 7 | y * 13 << 8 | (x ^ y) << 16 | 0xFFu << 24); }, true, false},
      {"one_clear_pixel", [](int x, int y) { return x == 4 && y == 2 ? 0x00FFFFFFu : 0xFFFFFFFFu; }, false, false},
      {"plain_white", [](int, int) { return 0xFFFFFFFFu; }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SDL_Surface* src = Make(13, 5, c.pixel);
    const fs::path file = dir / (std::string(c.name) + ".tex");
    ASSERT_TRUE(tf::Write(file.string(), src));
    // A header of 16 bytes and then the bare pixels: 16 + 260 = 276 bytes, with no row padding
    // stored.
    EXPECT_EQ(fs::file_size(file), 16u + 13 * 5 * 4);
    std::string why;
    tf::Mapped m = tf::Read(file.string(), why);
    ASSERT_NE(m.surface, nullptr) << why;
    ASSERT_EQ(m.surface->w, 13);
    ASSERT_EQ(m.surface->h, 5);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 13; ++x) ASSERT_EQ(PixelAt(m.surface, x, y), PixelAt(src, x, y)) << x << "," << y;
    EXPECT_EQ(m.opaque, c.opaque);
    EXPECT_EQ(m.plainWhite, c.white);
    // The texture made of it knows the same without reading the pixels.
    auto t = eng::Texture::FromFile(file.string(), c.name);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->opaque(), c.opaque);
    EXPECT_EQ(t->plainWhite(), c.white);
    // Read hands its surface over to the caller, who frees it like the source.
    SDL_FreeSurface(m.surface);
    SDL_FreeSurface(src);
  }
}

TEST(TextureFile, EditedPixelsLeaveTheFileAsItWas) {
  const fs::path file = test::TempDir("texfile") / "edit.tex";
  SDL_Surface* src = Make(8, 8, [](int, int) { return 0xFF00FF00u; });
  ASSERT_TRUE(tf::Write(file.string(), src));
  SDL_FreeSurface(src);
  const std::vector<char> before = Bytes(file);
  {
    auto t = eng::Texture::FromFile(file.string(), "edit");
    ASSERT_NE(t, nullptr);
    // Writes straight into the first row of the texture's pixels, so MarkDirty has to follow to
    // tell the texture that they changed.
    static_cast<u32*>(t->surface()->pixels)[3] = 0;  // as a stamped hole does
    t->MarkDirty();
    // AlphaAt counts y from the bottom, so the top row of this 8 pixel high picture is y = 7.
    EXPECT_EQ(t->AlphaAt(3, 7), 0);
    // The file says opaque, but the flag has to follow the edited pixels.
    EXPECT_FALSE(t->opaque());
  }
  // Compared after the texture is gone, so a write-back on its destruction would show here too.
  EXPECT_EQ(Bytes(file), before);
}

class BrokenTextureFile : public test::EngineTest {
 protected:
  // One assignment gives the engine and the tests the same fresh folder, so files put there are
  // found by resource name.
  void Configure(eng::EngineConfig& cfg) override { cfg.assetsDir = assets = test::TempDir("assets"); }
  fs::path assets;
};

TEST_F(BrokenTextureFile, IsRefusedWithAReasonAndThePngIsUsed) {
  SDL_Surface* src = Make(6, 4, [](int x, int) { return x < 3 ? 0xFF0000FFu : 0xFFFF0000u; });
  ASSERT_TRUE(tf::Write((assets / "good.tex").string(), src));
  ASSERT_EQ(IMG_SavePNG(src, (assets / "pic.png").string().c_str()), 0);
  SDL_FreeSurface(src);
  const std::vector<char> good = Bytes(assets / "good.tex");
  // Returns a copy of the good file with one byte replaced; the original stays whole for the next
  // case.
  auto with = [&](std::size_t at, char v) {
    auto b = good;
    b[at] = v;
    return b;
  };
  struct Case {
    const char* name;
    std::vector<char> bytes;
    const char* reason;
  };
  // The offsets follow the 16-byte header: magic at 0, version at 4, width at 8 and height at 12,
  // low byte first. Setting byte 15 therefore adds 1 << 24 to the height of 4. The whole file is
  // 16 + 6 * 4 * 4 = 112 bytes, and both 111 and 113 are refused.
  const Case cases[] = {
      {"empty", {}, "not a pixel file"},
      {"other magic", with(0, 'X'), "not a pixel file"},
      {"newer version", with(4, 2), "pixel file version 2"},
      {"zero width", with(8, 0), "bad size 0x4"},
      {"huge height", with(15, 1), "bad size"},
      {"one byte short", std::vector<char>(good.begin(), good.end() - 1), "wrong length for 6x4"},
      {"one byte long", [&] { auto b = good; b.push_back(0); return b; }(), "wrong length for 6x4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The broken file lies beside a sound pic.png of the same name, which is what the loader must
    // fall back to.
    Put(assets / "pic.tex", c.bytes);
    std::string why;
    tf::Mapped m = tf::Read((assets / "pic.tex").string(), why);
    EXPECT_EQ(m.surface, nullptr);
    EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    // Both are emptied for each case: the log so that exactly one line can be expected, the
    // resources so that the picture kept from the case before is not handed out again.
    eng::Log::Clear();
    eng::Resources::Clear();
    auto t = eng::Resources::LoadTexture("pic");
    ASSERT_NE(t, nullptr) << "the PNG beside it is not used";
    EXPECT_EQ(t->width(), 6);
    EXPECT_EQ(t->AlphaAt(0, 0), 255);
    ASSERT_EQ(eng::Log::Lines().size(), 1u);
    EXPECT_NE(eng::Log::Lines()[0].find("[error] Could not read picture"), std::string::npos) << eng::Log::Lines()[0];
  }
  std::string why;
  // A file that is not there gets a reason of its own, apart from the broken ones.
  EXPECT_EQ(tf::Read((assets / "missing.tex").string(), why).surface, nullptr);
  EXPECT_EQ(why, "cannot open");
}

}  // namespace
