# quenlow_library(name folder [DEPS ...]): one static library from every source of a folder.
# Sources are globbed so that adding a file needs no edit here.
function(quenlow_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _srcs)
    # A folder of headers only (or one still being written) is an interface library.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE quenlow_flags ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${_srcs})
  target_link_libraries(${name} PUBLIC quenlow_flags ${ARG_DEPS})
endfunction()

# quenlow_test(name folder [DEPS ...]): one GoogleTest executable from a test folder.
function(quenlow_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE quenlow_flags ${ARG_DEPS} GTest::gtest GTest::gmock test_main)
  # Listing a sanitized test program can take long on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endfunction()
