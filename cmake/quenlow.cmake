# quenlow_library(name folder [DEPS ...]): one static library from every source of a folder.
# Sources are globbed so that adding a file needs no edit here.
function(quenlow_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_library(${name} STATIC ${_srcs})
  target_link_libraries(${name} PUBLIC quenlow_flags ${ARG_DEPS})
endfunction()

# quenlow_test(name folder [DEPS ...]): one GoogleTest executable from a test folder.
function(quenlow_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE quenlow_flags ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy")
endfunction()
