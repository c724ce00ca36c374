// The content build's picture step: a PNG in, the game's pixel file out (see
// engine/render/TextureFile.h), so that the game reads pictures instead of inflating them.
//   texture_pack IN.png OUT.tex
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "engine/render/TextureFile.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: texture_pack IN.png OUT.tex\n");
    return 2;
  }
  IMG_Init(IMG_INIT_PNG);
  SDL_Surface* s = IMG_Load(argv[1]);
  if (!s) {
    std::fprintf(stderr, "texture_pack: cannot read %s: %s\n", argv[1], IMG_GetError());
    return 1;
  }
  const std::string tmp = std::string(argv[2]) + ".part";
  const bool ok = eng::texture_file::Write(tmp, s) && std::rename(tmp.c_str(), argv[2]) == 0;
  SDL_FreeSurface(s);
  if (!ok) {
    std::remove(tmp.c_str());
    std::fprintf(stderr, "texture_pack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
