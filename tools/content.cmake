# The content build: turns the sources under content/ into the runtime assets tree.
#   content/art/<path>.svg        -> assets/<path>.png          (rsvg-convert, the SVG's own size)
#                                 -> assets/<path>.tex          (texture_pack: the pixels, read without decoding)
#   content/sounds/<path>.sh      -> assets/AudioFiles/<path>.wav (bash recipe.sh OUT.wav, sox inside;
#                                    a "# output: NAME.wav" line renames the output)
#                                 -> assets/AudioFiles/<path>.ogg (sox, from the WAV)
#   content/art/<path>.json       -> assets/<path>.json         (copied: rig data)
#   content/Datas/<name>.csv      -> assets/Datas/<name>.csv    (copied)
#   text table + Speakers.json    -> assets/AudioFiles/voices/... (tools/voices.py, espeak-ng)
# Every rule depends on its source, so the build is incremental; recipes are
# deterministic (fixed seeds), so the same sources give the same files.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
find_program(SOX sox REQUIRED)
find_program(PYTHON3 python3 REQUIRED)

set(KR_CONTENT_OUTPUTS "")

# The game reads pictures as plain pixel files; the PNGs stay beside them for people
# and for tools.
add_executable(texture_pack ${CMAKE_SOURCE_DIR}/tools/texture_pack.cpp ${CMAKE_SOURCE_DIR}/engine/render/TextureFile.cpp)
target_include_directories(texture_pack PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(texture_pack PRIVATE SDL2::SDL2 SDL2_image::SDL2_image)

file(GLOB_RECURSE KR_ART CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/content/art ${CMAKE_SOURCE_DIR}/content/art/*.svg)
foreach(rel ${KR_ART})
  string(REGEX REPLACE "\\.svg$" ".png" out "${rel}")
  set(out "${KR_ASSETS_DIR}/${out}")
  get_filename_component(outdir "${out}" DIRECTORY)
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${outdir}"
    COMMAND ${RSVG_CONVERT} -o "${out}" "${CMAKE_SOURCE_DIR}/content/art/${rel}"
    DEPENDS "${CMAKE_SOURCE_DIR}/content/art/${rel}" VERBATIM)
  string(REGEX REPLACE "\\.png$" ".tex" tex "${out}")
  add_custom_command(OUTPUT "${tex}"
    COMMAND texture_pack "${out}" "${tex}"
    DEPENDS "${out}" texture_pack VERBATIM)
  list(APPEND KR_CONTENT_OUTPUTS "${out}" "${tex}")
endforeach()

# Rig data beside the art (joint points of the vehicles' parts) is copied as it is.
file(GLOB_RECURSE KR_ART_DATA CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/content/art ${CMAKE_SOURCE_DIR}/content/art/*.json)
foreach(rel ${KR_ART_DATA})
  set(out "${KR_ASSETS_DIR}/${rel}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/content/art/${rel}" "${out}"
    DEPENDS "${CMAKE_SOURCE_DIR}/content/art/${rel}" VERBATIM)
  list(APPEND KR_CONTENT_OUTPUTS "${out}")
endforeach()

file(GLOB_RECURSE KR_SOUNDS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/content/sounds ${CMAKE_SOURCE_DIR}/content/sounds/*.sh)
foreach(rel ${KR_SOUNDS})
  if(rel MATCHES "(^|/)_")   # _common.sh and friends are sourced by recipes, not built
    continue()
  endif()
  string(REGEX REPLACE "\\.sh$" ".wav" out "${rel}")
  # A recipe may name its output itself ("# output: NAME.wav"), for names that the
  # game's resource paths fix but that make awkward source file names.
  file(STRINGS "${CMAKE_SOURCE_DIR}/content/sounds/${rel}" named REGEX "^# output: " LIMIT_COUNT 1)
  if(named)
    string(REGEX REPLACE "^# output: " "" named "${named}")
    get_filename_component(reldir "${rel}" DIRECTORY)
    if(reldir)
      set(out "${reldir}/${named}")
    else()
      set(out "${named}")
    endif()
  endif()
  set(out "${KR_ASSETS_DIR}/AudioFiles/${out}")
  get_filename_component(outdir "${out}" DIRECTORY)
  file(GLOB KR_SOUND_COMMON ${CMAKE_SOURCE_DIR}/content/sounds/_*.sh)
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${outdir}"
    COMMAND bash "${CMAKE_SOURCE_DIR}/content/sounds/${rel}" "${out}"
    DEPENDS "${CMAKE_SOURCE_DIR}/content/sounds/${rel}" ${KR_SOUND_COMMON}
    WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}/content/sounds" VERBATIM)
  list(APPEND KR_CONTENT_OUTPUTS "${out}")
endforeach()

file(GLOB KR_DATAS CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}/content/Datas ${CMAKE_SOURCE_DIR}/content/Datas/*)
foreach(rel ${KR_DATAS})
  set(out "${KR_ASSETS_DIR}/Datas/${rel}")
  add_custom_command(OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/content/Datas/${rel}" "${out}"
    DEPENDS "${CMAKE_SOURCE_DIR}/content/Datas/${rel}" VERBATIM)
  list(APPEND KR_CONTENT_OUTPUTS "${out}")
endforeach()

# The voices: the tool lists every clip the table and the speaker data ask for, and
# the rule names them all as its outputs, so a clip deleted from the assets is
# recorded again on the next build (the tool re-records only what is missing or
# changed). CMake runs the listing again whenever the table, the speaker data or the
# tool changes. The tool records as many clips at once as the build has jobs ($JOBS,
# else one per core).
if(EXISTS "${CMAKE_SOURCE_DIR}/tools/voices.py")
  set(KR_VOICES_OUT "${KR_ASSETS_DIR}/AudioFiles/voices")
  file(GLOB KR_TABLES ${CMAKE_SOURCE_DIR}/content/Datas/*.csv)
  set(KR_VOICE_SOURCES "${CMAKE_SOURCE_DIR}/tools/voices.py" "${CMAKE_SOURCE_DIR}/content/Datas/Speakers.json" ${KR_TABLES})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${KR_VOICE_SOURCES})
  execute_process(
    COMMAND ${PYTHON3} "${CMAKE_SOURCE_DIR}/tools/voices.py" --list-outputs --table-dir "${CMAKE_SOURCE_DIR}/content/Datas"
    OUTPUT_VARIABLE KR_VOICE_LIST ERROR_VARIABLE KR_VOICE_ERR RESULT_VARIABLE KR_VOICE_RC)
  if(NOT KR_VOICE_RC EQUAL 0)
    message(FATAL_ERROR "tools/voices.py --list-outputs failed:\n${KR_VOICE_ERR}")
  endif()
  string(REGEX REPLACE "\n$" "" KR_VOICE_LIST "${KR_VOICE_LIST}")
  string(REPLACE "\n" ";" KR_VOICE_LIST "${KR_VOICE_LIST}")
  set(KR_VOICE_OUTPUTS "${KR_VOICES_OUT}/.voices-manifest.json")
  foreach(rel ${KR_VOICE_LIST})
    list(APPEND KR_VOICE_OUTPUTS "${KR_VOICES_OUT}/${rel}")
  endforeach()
  add_custom_command(OUTPUT ${KR_VOICE_OUTPUTS}
    COMMAND ${PYTHON3} "${CMAKE_SOURCE_DIR}/tools/voices.py" --table-dir "${CMAKE_SOURCE_DIR}/content/Datas"
            --out "${KR_VOICES_OUT}"
    DEPENDS ${KR_VOICE_SOURCES} COMMENT "Recording the voices" VERBATIM)
  list(APPEND KR_CONTENT_OUTPUTS ${KR_VOICE_OUTPUTS})
endif()

# Every sound also as Ogg Vorbis beside its WAV: an eighth of the bytes, for the web
# page, which ships the Ogg files alone (the game takes either).
set(KR_OGG_OUTPUTS "")
foreach(wav ${KR_CONTENT_OUTPUTS})
  if(wav MATCHES "\\.wav$")
    string(REGEX REPLACE "\\.wav$" ".ogg" ogg "${wav}")
    add_custom_command(OUTPUT "${ogg}" COMMAND ${SOX} "${wav}" -C 3 "${ogg}" DEPENDS "${wav}" VERBATIM)
    list(APPEND KR_OGG_OUTPUTS "${ogg}")
  endif()
endforeach()
list(APPEND KR_CONTENT_OUTPUTS ${KR_OGG_OUTPUTS})

add_custom_target(content_assets ALL DEPENDS ${KR_CONTENT_OUTPUTS})
add_dependencies(kelvorigs content_assets)
