# The web page, written to KR_WEB_OUT as a static folder that any web host serves:
#   index.html page.js       the page and its script (tools/web/)
#   kelvorigs.js .wasm .data the game: emscripten's loader, the code, the assets
#   sw.js manifest.webmanifest icon-*.png   offline play and the home-screen icon
# The assets are the desktop content build's (KR_WEB_ASSETS): the pictures as PNG and
# the sounds as Ogg; the raw pixel files and the WAVs stay behind.
set(KR_WEB_ASSETS "" CACHE PATH "The content build's assets folder")
set(KR_WEB_OUT "${CMAKE_BINARY_DIR}/page" CACHE PATH "Where the page is written")
set(KR_WEB_FONT "/usr/share/fonts/truetype/nanum/NanumSquareRoundB.ttf" CACHE FILEPATH "The font the page carries")
if(NOT IS_DIRECTORY "${KR_WEB_ASSETS}")
  message(FATAL_ERROR "KR_WEB_ASSETS (${KR_WEB_ASSETS}) is no folder: the desktop content build makes it")
endif()
set(stage "${CMAKE_BINARY_DIR}/stage")
set(stamp "${CMAKE_BINARY_DIR}/stage.stamp")
add_custom_target(web_stage
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/stage.sh" "${KR_WEB_ASSETS}" "${KR_WEB_FONT}" "${stage}" "${stamp}"
  BYPRODUCTS "${stamp}" VERBATIM)
add_dependencies(kelvorigs web_stage)

# The game throws and catches (file system errors, bad data files).
# The experimental coroutine types are the ones this compiler has (engine/core/Compat.h).
target_compile_options(kr_core PUBLIC -fexceptions -Wno-deprecated-experimental-coroutine)
target_link_options(kelvorigs PRIVATE
  -fexceptions
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sMAXIMUM_MEMORY=512MB
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sENVIRONMENT=web -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=[ccall,cwrap,FS,UTF8ToString]
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=2
  "--preload-file=${stage}/root@/"
  "--pre-js=${CMAKE_SOURCE_DIR}/tools/web/pre.js"
  "--pre-js=${CMAKE_SOURCE_DIR}/tools/web/net.js")
set_target_properties(kelvorigs PROPERTIES SUFFIX ".js" LINK_DEPENDS "${stamp};${CMAKE_SOURCE_DIR}/tools/web/pre.js;${CMAKE_SOURCE_DIR}/tools/web/net.js")
add_custom_target(web_page ALL
  COMMAND bash "${CMAKE_SOURCE_DIR}/tools/web/page.sh" "${CMAKE_BINARY_DIR}" "${KR_WEB_ASSETS}" "${KR_WEB_OUT}"
  DEPENDS kelvorigs VERBATIM)
