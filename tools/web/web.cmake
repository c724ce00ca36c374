# The web page's libraries: those tools/web/deps.sh built from Debian's sources into
# KR_WEB_DEPS (its prefix/ folder), and emscripten's own OpenAL on Web Audio. The
# targets carry the names the desktop build finds, so the engine's lists stay one.
set(KR_WEB_DEPS "" CACHE PATH "The prefix/ folder tools/web/deps.sh filled")
if(NOT EXISTS "${KR_WEB_DEPS}/lib/cmake/SDL2/SDL2Config.cmake")
  message(FATAL_ERROR "KR_WEB_DEPS (${KR_WEB_DEPS}) holds no web libraries: run `make web`, which builds them")
endif()
# Only our own builds: the compiler's system folder has a SDL2 package of its own that
# asks for a download at link time.
list(PREPEND CMAKE_FIND_ROOT_PATH "${KR_WEB_DEPS}")
set(CMAKE_FIND_PACKAGE_PREFER_CONFIG ON)
set(SDL2_DIR "${KR_WEB_DEPS}/lib/cmake/SDL2")
set(SDL2_image_DIR "${KR_WEB_DEPS}/lib/cmake/SDL2_image")
set(SDL2_ttf_DIR "${KR_WEB_DEPS}/lib/cmake/SDL2_ttf")
set(box2d_DIR "${KR_WEB_DEPS}/lib/cmake/box2d")
set(nlohmann_json_DIR "${KR_WEB_DEPS}/share/cmake/nlohmann_json")
find_package(SDL2 REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${SDL2_DIR}")
# SDL2_image decodes PNG and JPEG itself here (its stb_image), yet its package file
# asks for libpng and libjpeg all the same: stand-ins satisfy it.
foreach(t PNG::PNG JPEG::JPEG)
  if(NOT TARGET ${t})
    add_library(${t} INTERFACE IMPORTED)
  endif()
endforeach()
find_package(SDL2_image REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${SDL2_image_DIR}")
find_package(freetype REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${KR_WEB_DEPS}/lib/cmake/freetype")
if(NOT TARGET Freetype::Freetype)
  add_library(Freetype::Freetype INTERFACE IMPORTED)
  set_target_properties(Freetype::Freetype PROPERTIES INTERFACE_LINK_LIBRARIES freetype)
endif()
find_package(SDL2_ttf REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${SDL2_ttf_DIR}")
find_package(box2d 2.4...<2.5 REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${box2d_DIR}")
find_package(nlohmann_json REQUIRED CONFIG NO_DEFAULT_PATH PATHS "${nlohmann_json_DIR}")
find_package(Threads REQUIRED)
foreach(lib SDL2_image SDL2_ttf)
  if(NOT TARGET ${lib}::${lib})
    add_library(${lib}::${lib} INTERFACE IMPORTED)
    set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
  endif()
endforeach()
add_library(PkgConfig::OPENAL INTERFACE IMPORTED)
set_target_properties(PkgConfig::OPENAL PROPERTIES INTERFACE_LINK_LIBRARIES "-lopenal")
add_library(PkgConfig::SNDFILE INTERFACE IMPORTED)
# libsndfile's package file looks for its codecs through find modules it does not
# install; the static libraries are named here instead, in link order.
set(sndfile_libs "")
foreach(l sndfile vorbisenc vorbis FLAC opus ogg)
  list(APPEND sndfile_libs "${KR_WEB_DEPS}/lib/lib${l}.a")
endforeach()
set_target_properties(PkgConfig::SNDFILE PROPERTIES
  INTERFACE_LINK_LIBRARIES "${sndfile_libs}" INTERFACE_INCLUDE_DIRECTORIES "${KR_WEB_DEPS}/include")
# The page never speaks to the hosted service through libcurl (see RestBackend.cpp).
add_library(CURL::libcurl INTERFACE IMPORTED)
