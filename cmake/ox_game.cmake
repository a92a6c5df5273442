# ox_add_game(NAME SOURCES file… [ASSETS folder…] [TITLE "…"] [INSTALL_DIR dir])
#
# A game on the ox engine, from the installed package (find_package(ox)) or
# in the engine's own tree:
# - natively, the program NAME built from SOURCES, with each ASSETS folder
#   copied beside it under its own name (the engine loads "bmp\\ship.bmp"
#   from the program's folder), and installed with them into
#   INSTALL_DIR (default lib/NAME) with a link in bin/;
# - with the MinGW-w64 toolchain (the Windows build), NAME.exe as a
#   Windows game: no console, the icon and the manifest, its assets beside
#   it, installed into INSTALL_DIR without the link in bin/;
# - configured with emscripten (emcmake), the page instead: index.html,
#   NAME.js, NAME.wasm and NAME.data (the ASSETS folders), the fonts and the
#   SoundFont in parts under ox-files/ (fetched when needed), the synthesizer
#   beside them, a gzip of each, and a target `serve` that shows the page on
#   http://127.0.0.1:8080/ (OX_WEB_PORT changes the port).
# TITLE states the game's title, as OX_GAME_TITLE in a source would (one or
# the other); it names the window, the page and the single-instance lock.
include_guard(GLOBAL)
include(GNUInstallDirs)

# What every page's program needs of emscripten: the main loop kept as it is
# (ASYNCIFY), a growing heap, the saves' IndexedDB folder and the page's calls.
set(OX_WEB_LINK -sASYNCIFY -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 -sTOTAL_STACK=1048576
  -lidbfs.js -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS -sFORCE_FILESYSTEM=1
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_ox_web_test_tone,_ox_web_test_song,_ox_web_test_song_open,_ox_web_test_song_in_loop,_ox_web_test_song_result,_ox_web_test_text)

function(ox_add_game name)
  cmake_parse_arguments(PARSE_ARGV 1 OXG "" "TITLE;INSTALL_DIR" "SOURCES;ASSETS")
  if(OXG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "ox_add_game(${name}): unknown arguments ${OXG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT OXG_SOURCES)
    message(FATAL_ERROR "ox_add_game(${name}): SOURCES names no file")
  endif()
  add_executable(${name} ${OXG_SOURCES})
  target_link_libraries(${name} PRIVATE ox::ox)
  # A Windows game (MinGW-w64): no console, and the resources every game
  # program carries (the icon, the manifest: per-monitor DPI awareness and
  # the UTF-8 code page), which the Windows build names in OX_WINDOWS_RC.
  if(MINGW)
    target_link_options(${name} PRIVATE -mwindows)
    if(OX_WINDOWS_RC)
      target_sources(${name} PRIVATE ${OX_WINDOWS_RC})
    endif()
  endif()

  if("TITLE" IN_LIST OXG_KEYWORDS_MISSING_VALUES OR DEFINED OXG_TITLE)
    if(OXG_TITLE STREQUAL "")
      message(FATAL_ERROR "ox_add_game(${name}): TITLE is empty")
    endif()
    # Every byte as an escape: the title reaches the program as written,
    # whatever quotes or backslashes it holds.
    string(HEX "${OXG_TITLE}" hex)
    string(REGEX REPLACE "(..)" "\\\\x\\1" escaped "${hex}")
    set(title_source ${CMAKE_CURRENT_BINARY_DIR}/${name}_title.cpp)
    file(CONFIGURE OUTPUT ${title_source} CONTENT
      "// The game's title, from ox_add_game's TITLE.\nconst char* GameTitle() { return \"${escaped}\"; }\n")
    target_sources(${name} PRIVATE ${title_source})
  endif()

  # The program's folder, where its assets go.
  get_target_property(dir ${name} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  endif()
  if(NOT dir)
    set(dir ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${dir})

  set(folders)
  set(sources)
  set(copies)
  foreach(folder ${OXG_ASSETS})
    get_filename_component(abs ${folder} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT IS_DIRECTORY ${abs})
      message(FATAL_ERROR "ox_add_game(${name}): ASSETS ${folder} is not a folder")
    endif()
    get_filename_component(leaf ${abs} NAME)
    list(APPEND folders ${abs})
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${abs}/*)
    list(APPEND sources ${files})
    if(NOT EMSCRIPTEN)
      foreach(f ${files})
        file(RELATIVE_PATH rel ${abs} ${f})
        add_custom_command(OUTPUT ${dir}/${leaf}/${rel}
          COMMAND ${CMAKE_COMMAND} -E copy ${f} ${dir}/${leaf}/${rel}
          DEPENDS ${f} VERBATIM)
        list(APPEND copies ${dir}/${leaf}/${rel})
      endforeach()
    endif()
  endforeach()

  if(EMSCRIPTEN)
    _ox_game_page(${name} ${dir} "${OXG_TITLE}" "${folders}" "${sources}")
    return()
  endif()

  if(copies)
    add_custom_target(${name}_assets ALL DEPENDS ${copies} COMMENT "Copying ${name}'s assets beside it")
    add_dependencies(${name} ${name}_assets)
  endif()

  set(to ${OXG_INSTALL_DIR})
  if(NOT to)
    set(to ${CMAKE_INSTALL_LIBDIR}/${name})
  endif()
  install(TARGETS ${name} RUNTIME DESTINATION ${to})
  foreach(abs ${folders})
    install(DIRECTORY ${abs} DESTINATION ${to})
  endforeach()
  # Windows starts a game from its own folder (a shortcut, not a link).
  if(WIN32)
    return()
  endif()
  # Started from bin/ through a link: the program's folder is where the link
  # leads, so its assets are found.
  file(RELATIVE_PATH link_target /${CMAKE_INSTALL_BINDIR} /${to}/${name})
  install(CODE "file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ${link_target}
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${name}\" SYMBOLIC)")
endfunction()

# The page of game `name` in `dir`. Needs what the web build or the installed
# web package sets: OX_WEB_PAGE (the page template), OX_WEB_FLUID_LOADER (the
# synthesizer's loader), OX_WEB_FILES_LOADER (the loader of the files fetched
# later), OX_WEB_PARTS (the script that cuts and compresses them),
# OX_WEB_FLUIDSYNTH_JS (the synthesizer, may be empty), OX_WEB_FONTS and
# OX_WEB_SOUNDFONT.
#
# NAME.data, fetched before the game starts, holds the game's own folders
# only. The faces and the SoundFont are fetched later, in parts of 256 KiB
# under ox-files/: a face's parts as the text drawn reads them and the rest
# after the first frame, the SoundFont at the first song. Every file the
# browser fetches has its gzip beside it for a server that sends it.
function(_ox_game_page name dir title folders sources)
  set(data)
  foreach(abs ${folders})
    get_filename_component(leaf ${abs} NAME)
    list(APPEND data "SHELL:--preload-file ${abs}@/ox/${name}/${leaf}")
  endforeach()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  set(part_bytes 262144)
  set(later)     # page path, file, whether it comes after the first frame
  foreach(f ${OX_WEB_FONTS})
    get_filename_component(n ${f} NAME)
    list(APPEND later /ox/fonts/${n} ${f} 1)
  endforeach()
  if(EXISTS "${OX_WEB_SOUNDFONT}")
    list(APPEND later /ox/sounds/TimGM6mb.sf2 ${OX_WEB_SOUNDFONT} 0)
  endif()
  set(entries)
  set(parts)
  list(LENGTH later count)
  if(count GREATER 0)
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} 3)
      math(EXPR j "${i} + 1")
      math(EXPR k "${i} + 2")
      list(GET later ${i} path)
      list(GET later ${j} file)
      list(GET later ${k} early)
      get_filename_component(n ${file} NAME)
      file(SIZE ${file} size)
      math(EXPR pieces "(${size} + ${part_bytes} - 1) / ${part_bytes}")
      if(pieces EQUAL 0)
        set(pieces 1)
      endif()
      math(EXPR top "${pieces} - 1")
      set(outs)
      foreach(p RANGE 0 ${top})
        list(APPEND outs ${dir}/ox-files/${n}.${p})
      endforeach()
      add_custom_command(OUTPUT ${outs}
        COMMAND ${Python3_EXECUTABLE} ${OX_WEB_PARTS} split ${file} ${dir}/ox-files/${n} ${part_bytes}
        DEPENDS ${file} ${OX_WEB_PARTS} COMMENT "Cutting ${n} into the page's parts" VERBATIM)
      list(APPEND parts ${outs})
      list(APPEND entries "{path:'${path}',url:'ox-files/${n}',size:${size},partBytes:${part_bytes},afterFirstFrame:${early}}")
    endforeach()
  endif()
  if(parts)
    add_custom_target(${name}_page_parts ALL DEPENDS ${parts})
    add_dependencies(${name} ${name}_page_parts)
  endif()
  list(JOIN entries ",\n  " entries)
  set(list_js ${CMAKE_CURRENT_BINARY_DIR}/${name}_page_files.js)
  file(CONFIGURE OUTPUT ${list_js} CONTENT
    "// The files ${name}'s page fetches after it starts (made by ox_add_game).\nModule.oxFileList = [\n  ${entries}\n];\n")
  # A page built with no build type is still optimised as the library is:
  # unoptimised, emscripten's checks refuse the page's calls into a game
  # that sleeps in its loop.
  if(NOT CMAKE_BUILD_TYPE)
    target_compile_options(${name} PRIVATE -O2)
    target_link_options(${name} PRIVATE -O2)
  endif()
  target_link_options(${name} PRIVATE ${OX_WEB_LINK} ${data} -sENVIRONMENT=web -sMODULARIZE=0
    "SHELL:--pre-js ${list_js}" "SHELL:--pre-js ${OX_WEB_FILES_LOADER}" "SHELL:--pre-js ${OX_WEB_FLUID_LOADER}")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${list_js} ${OX_WEB_FILES_LOADER} ${OX_WEB_FLUID_LOADER}
    ${sources})

  # The page: its title until the program sets its own, the script, and the
  # program's path in the page's files (its folder holds the assets).
  if(title STREQUAL "")
    set(title ${name})
  endif()
  string(REPLACE "&" "&amp;" title "${title}")
  string(REPLACE "<" "&lt;" title "${title}")
  string(REPLACE ">" "&gt;" title "${title}")
  set(OX_PAGE_TITLE "${title}")
  set(OX_PAGE_SCRIPT ${name}.js)
  set(OX_PAGE_PROGRAM /ox/${name}/${name})
  configure_file(${OX_WEB_PAGE} ${dir}/index.html @ONLY)
  set(gzipped ${dir}/index.html ${dir}/${name}.js ${dir}/${name}.wasm ${dir}/${name}.data)
  if(OX_WEB_FLUIDSYNTH_JS)
    configure_file(${OX_WEB_FLUIDSYNTH_JS} ${dir}/libfluidsynth.js COPYONLY)
    list(APPEND gzipped ${dir}/libfluidsynth.js)
  endif()
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${Python3_EXECUTABLE} ${OX_WEB_PARTS} gzip ${gzipped} VERBATIM)

  set(serve serve)
  if(TARGET serve)
    set(serve serve_${name})
  endif()
  # The engine's own server: the compressed forms, files only, loopback only.
  add_custom_target(${serve}
    COMMAND sh -c "exec '${Python3_EXECUTABLE}' '${OX_WEB_SERVE}' '${dir}' --port \${OX_WEB_PORT:-8080}"
    DEPENDS ${name} USES_TERMINAL VERBATIM)
endfunction()
