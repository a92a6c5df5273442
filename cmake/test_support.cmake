# The test suites' common ground, for the native and the web build alike:
#   ox_testsupport  helpers for driving the engine on the headless backend
#   ox_testgame     a game whose GameInit/GameFrame/AppActivate call hooks
#                   that each test sets
#   ox_blocksgame   the real falling-block game, for its own suites
# root: the source tree; build_dir: where the tests find "the game's" folder;
# ARGN: the game's sources.
function(ox_test_support root build_dir)
  file(GLOB support CONFIGURE_DEPENDS ${root}/tests/support/*.cpp)
  list(FILTER support EXCLUDE REGEX "test_game\\.cpp$")
  add_library(ox_testsupport STATIC ${support})
  target_link_libraries(ox_testsupport PUBLIC ox)
  target_compile_definitions(ox_testsupport PUBLIC
    OX_SOURCE_DIR="${root}" OX_TESTDATA_DIR="${root}/tests/testdata" OX_BUILD_DIR="${build_dir}")
  add_library(ox_testgame OBJECT ${root}/tests/support/test_game.cpp)
  target_link_libraries(ox_testgame PUBLIC ox_testsupport)
  add_library(ox_blocksgame OBJECT ${ARGN})
  target_link_libraries(ox_blocksgame PUBLIC ox_testsupport)
endfunction()

# Links a suite or a bench to its game: the real one for those named
# *_blocks*, the hooked test game for the others.
function(ox_link_game target)
  if(target MATCHES "^(test|bench)_blocks")
    target_link_libraries(${target} PRIVATE ox_blocksgame)
  else()
    target_link_libraries(${target} PRIVATE ox_testgame)
  endif()
endfunction()

# The same for a cross build (web, Windows), whose GoogleTest is built from
# Debian's sources (libgtest-dev ships them) with the build's own compiler,
# and whose bitmap suite reads its references with Debian's stb headers,
# seen through a folder of their own (not the host's whole include folder).
function(ox_cross_test_support root build_dir)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${build_dir}/googletest EXCLUDE_FROM_ALL)
  ox_test_support(${root} ${build_dir} ${ARGN})
  file(MAKE_DIRECTORY ${build_dir}/host-include)
  file(CREATE_LINK /usr/include/stb ${build_dir}/host-include/stb SYMBOLIC)
  target_include_directories(ox_testsupport SYSTEM PUBLIC ${build_dir}/host-include)
endfunction()
