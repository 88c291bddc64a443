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

# Test programs compile their sources in batches: one translation unit includes
# several test files, so the headers they all pull in (GoogleTest, the standard
# library, the game's records) are parsed and their inline code emitted once a
# batch, not once a file. That halves a cold build. The batch files name their
# sources relative to the source tree, so a clone in another folder hits the same
# compiler-cache entries. A test file therefore keeps its file-local names distinct
# from those of the other files of its folder.
set(QUENLOW_TEST_BATCH 8 CACHE STRING "Test sources compiled as one translation unit (1: each alone)")

# quenlow_batch_sources(out target sources...): the translation units to compile for
# `sources`, written to the build tree when batching is on.
function(quenlow_batch_sources out target)
  set(_srcs ${ARGN})
  if(QUENLOW_TEST_BATCH LESS_EQUAL 1)
    set(${out} ${_srcs} PARENT_SCOPE)
    return()
  endif()
  list(SORT _srcs)
  set(_units)
  set(_content "")
  set(_count 0)
  set(_index 0)
  list(LENGTH _srcs _total)
  set(_seen 0)
  foreach(_src ${_srcs})
    file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${_src})
    string(APPEND _content "#include \"${_rel}\"\n")
    math(EXPR _count "${_count} + 1")
    math(EXPR _seen "${_seen} + 1")
    if(_count EQUAL QUENLOW_TEST_BATCH OR _seen EQUAL _total)
      set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${_index}.cpp)
      # CONFIGURE rewrites the file only when its text changes: no needless rebuilds.
      file(CONFIGURE OUTPUT ${_unit} CONTENT "// Generated: test sources compiled as one unit.\n${_content}" @ONLY)
      list(APPEND _units ${_unit})
      set(_content "")
      set(_count 0)
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
  set(${out} ${_units} PARENT_SCOPE)
endfunction()

# quenlow_test(name folder [DEPS ...]): one GoogleTest executable from a test folder.
function(quenlow_test name folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  quenlow_batch_sources(_units ${name} ${_srcs})
  add_executable(${name} ${_units})
  target_link_libraries(${name} PRIVATE quenlow_flags ${ARG_DEPS} GTest::gtest GTest::gmock test_main)
  # Listing a sanitized test program can take long on a loaded machine.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
endfunction()
