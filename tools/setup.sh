#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need. Idempotent: when
# everything is present it only asks dpkg and returns.
set -euo pipefail
PKGS=(
  build-essential cmake ninja-build pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev fonts-nanum
  libbox2d-dev libopenal-dev libsndfile1-dev nlohmann-json3-dev libcurl4-openssl-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  librsvg2-bin espeak-ng sox python3
  xvfb xauth valgrind
  clang libclang-rt-dev
)
# `setup.sh --web`: also what the web page's build and its browser tests need, and
# Debian's source packages (a deb-src entry) for the libraries built for it.
WEB=0
if [ "${1:-}" = "--web" ]; then
  WEB=1
  PKGS+=(emscripten binaryen node-acorn chromium dpkg-dev)
  # The machine's own node and npm serve when present (the browser tests' driver comes
  # from npm); Debian's otherwise.
  command -v npm > /dev/null || PKGS+=(nodejs npm)
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
SRC_LIST=/etc/apt/sources.list.d/kelvorigs-src.sources
need_update=0
if [ "$WEB" = 1 ] && ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "setup: adding Debian's source packages ($SRC_LIST)"
  # The source entries mirror the machine's own package entries (the same archives,
  # suites and keys), so the sources come from wherever its packages come from.
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ -f "$f" ] && [ "$f" != "$SRC_LIST" ]; then
      sed -e '/^#/d' -e 's/^Types:[[:space:]]*deb[[:space:]]*$/Types: deb-src/' "$f"
      echo
    fi
  done | $SUDO tee "$SRC_LIST" > /dev/null
  if [ -f /etc/apt/sources.list ] && grep -q '^deb[[:space:]]' /etc/apt/sources.list; then
    sed -n 's/^deb\([[:space:]]\)/deb-src\1/p' /etc/apt/sources.list | $SUDO tee "${SRC_LIST%.sources}.list" > /dev/null
  fi
  need_update=1
fi
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  if [ "$need_update" = 1 ]; then $SUDO apt-get update -qq; fi
  exit 0
fi
echo "setup: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
