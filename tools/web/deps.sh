#!/usr/bin/env bash
# Builds the web page's libraries as WebAssembly from Debian's source packages:
# SDL2, SDL2_image (PNG and JPEG through its own decoders), SDL2_ttf with FreeType,
# Box2D, libsndfile with Ogg Vorbis (and FLAC, Opus, which its build asks for), and
# nlohmann-json's headers. Everything goes under one folder (the first argument):
#   src/<package>/   the unpacked sources (apt-get source)
#   build/<package>/ their build trees
#   prefix/          what they install: headers, static libraries, CMake files
#   stamps/          one file per package built, so a second run only checks
# Nothing is fetched but Debian's sources. Needs Debian's emscripten, and NODE_PATH
# naming Debian's node modules (its acorn is there), as `make web` sets it.
set -euo pipefail
OUT=$(realpath -m "${1:?usage: deps.sh FOLDER}")
JOBS=${JOBS:-$(nproc)}
PREFIX=$OUT/prefix
mkdir -p "$OUT/src" "$OUT/build" "$PREFIX" "$OUT/stamps"

# CMake's try-run checks run their test programs under node; node's own fetch makes
# emscripten's loader take a path for a URL.
EMU="node;--no-experimental-fetch"
CMAKE_COMMON=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX"
  -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX"
  -DCMAKE_CROSSCOMPILING_EMULATOR="$EMU" -DBUILD_SHARED_LIBS=OFF
  -DCMAKE_POLICY_DEFAULT_CMP0074=NEW)

# Unpacks a Debian source package once; prints its folder.
unpack() {
  local pkg=$1
  local dir
  dir=$(find "$OUT/src/$pkg" -mindepth 1 -maxdepth 1 -type d 2>/dev/null | head -1)
  if [ -z "$dir" ]; then
    mkdir -p "$OUT/src/$pkg"
    (cd "$OUT/src/$pkg" && apt-get source -qq "$pkg" >/dev/null 2>&1) || {
      echo "deps: apt-get source $pkg failed (is a deb-src entry there? tools/setup.sh --web adds one)" >&2
      exit 1
    }
    dir=$(find "$OUT/src/$pkg" -mindepth 1 -maxdepth 1 -type d | head -1)
  fi
  echo "$dir"
}

# cmake_pkg PACKAGE [SUBDIR] -- CMAKE ARGS...
cmake_pkg() {
  local pkg=$1; shift
  local sub=""
  if [ "${1:-}" != "--" ]; then sub=$1; shift; fi
  shift
  [ -f "$OUT/stamps/$pkg" ] && return 0
  local src
  src=$(unpack "$pkg")
  echo "deps: building $pkg"
  rm -rf "$OUT/build/$pkg"
  emcmake cmake -S "$src/$sub" -B "$OUT/build/$pkg" "${CMAKE_COMMON[@]}" "$@" > "$OUT/build/$pkg.log" 2>&1 &&
    cmake --build "$OUT/build/$pkg" -j "$JOBS" >> "$OUT/build/$pkg.log" 2>&1 &&
    cmake --install "$OUT/build/$pkg" >> "$OUT/build/$pkg.log" 2>&1 || {
      tail -40 "$OUT/build/$pkg.log" >&2
      echo "deps: $pkg failed, the whole log is $OUT/build/$pkg.log" >&2
      exit 1
    }
  touch "$OUT/stamps/$pkg"
}

cmake_pkg nlohmann-json3 -- -DJSON_BuildTests=OFF -DJSON_Install=ON
cmake_pkg box2d -- -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
cmake_pkg libsdl2 -- -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_PTHREADS=OFF -DSDL_THREADS=OFF
cmake_pkg freetype -- -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_pkg libsdl2-image -- -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
cmake_pkg libsdl2-ttf -- -DSDL2_DIR="$PREFIX/lib/cmake/SDL2" -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF \
  -DSDL2TTF_HARFBUZZ=OFF -DFreetype_DIR="$PREFIX/lib/cmake/freetype"
cmake_pkg libogg -- -DINSTALL_DOCS=OFF
cmake_pkg libvorbis -- -DOGG_ROOT="$PREFIX"
cmake_pkg flac -- -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DBUILD_DOCS=OFF \
  -DINSTALL_MANPAGES=OFF -DWITH_OGG=ON -DBUILD_CXXLIBS=OFF -DWITH_STACK_PROTECTOR=OFF -DWITH_FORTIFY_SOURCE=OFF

if [ ! -f "$OUT/stamps/opus" ]; then
  src=$(unpack opus)
  echo "deps: building opus"
  rm -rf "$OUT/build/opus" && mkdir -p "$OUT/build/opus"
  (cd "$OUT/build/opus" && emconfigure "$src/configure" --host=wasm32-unknown-none --prefix="$PREFIX" \
      --disable-shared --enable-static --disable-doc --disable-extra-programs --disable-rtcd \
      --disable-stack-protector > ../opus.log 2>&1 &&
    emmake make -j "$JOBS" >> ../opus.log 2>&1 && emmake make install >> ../opus.log 2>&1) || {
    tail -40 "$OUT/build/opus.log" >&2
    echo "deps: opus failed, the whole log is $OUT/build/opus.log" >&2
    exit 1
  }
  touch "$OUT/stamps/opus"
fi

cmake_pkg libsndfile -- -DBUILD_PROGRAMS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_TESTING=OFF -DENABLE_CPACK=OFF \
  -DENABLE_EXTERNAL_LIBS=ON -DENABLE_MPEG=OFF -DINSTALL_MANPAGES=OFF -DENABLE_PACKAGE_CONFIG=ON
echo "deps: all built in $PREFIX"
