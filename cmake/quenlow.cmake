# quenlow_library(name folder [DEPS ...] [ALONE globs...]): one static library from every
# source of a folder. Sources are globbed so that adding a file needs no edit here.
# ALONE names the sources compiled on their own, outside the batches: files built
# alike on purpose, with the same file-local names in each.
function(quenlow_library name folder)
  cmake_parse_arguments(ARG "" "" "DEPS;ALONE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _srcs)
    # A folder of headers only (or one still being written) is an interface library.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE quenlow_flags ${ARG_DEPS})
    return()
  endif()
  set(_alone)
  foreach(_glob ${ARG_ALONE})
    file(GLOB _match ${folder}/${_glob})
    list(APPEND _alone ${_match})
  endforeach()
  if(_alone)
    list(REMOVE_ITEM _srcs ${_alone})
  endif()
  quenlow_batch_sources(_units ${name} ${QUENLOW_LIB_BATCH} ${_srcs})
  add_library(${name} STATIC ${_units} ${_alone})
  target_link_libraries(${name} PUBLIC quenlow_flags ${ARG_DEPS})
endfunction()

# Test programs compile their sources in batches: one translation unit includes
# several test files, so the headers they all pull in (GoogleTest, the standard
# library, the game's records) are parsed and their inline code emitted once a
# batch, not once a file. That halves a cold build. The batch files name their
# sources relative to the source tree, so a clone in another folder hits the same
# compiler-cache entries. A test file therefore keeps its file-local names distinct
# from those of the other files of its folder. Batches of 32 rather than 16: a cold
# sanitized build on two cores, 1,945 CPU s and 982 s against 2,081 and 1,044.
set(QUENLOW_TEST_BATCH 32 CACHE STRING "Test sources compiled as one translation unit (1: each alone)")
# The libraries' sources are batched the same way; a library source keeps its
# file-local names distinct from those of the other files of its folder, and shares
# a helper through the folder's header rather than copying it.
set(QUENLOW_LIB_BATCH 8 CACHE STRING "Library sources compiled as one translation unit (1: each alone)")

# quenlow_batch_sources(out target size sources...): the translation units to compile
# for `sources`, `size` files a unit, written to the build tree when size is over 1.
function(quenlow_batch_sources out target size)
  set(_srcs ${ARGN})
  if(size LESS_EQUAL 1)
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
    if(_count EQUAL size OR _seen EQUAL _total)
      set(_unit ${CMAKE_CURRENT_BINARY_DIR}/${target}_batches/batch_${_index}.cpp)
      # CONFIGURE rewrites the file only when its text changes: no needless rebuilds.
      file(CONFIGURE OUTPUT ${_unit} CONTENT "// Generated: sources compiled as one unit.\n${_content}" @ONLY)
      list(APPEND _units ${_unit})
      set(_content "")
      set(_count 0)
      math(EXPR _index "${_index} + 1")
    endif()
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # A class of one source that holds a member of a file-local type is sound; GCC
    # warns only because, batched, the source looks like a header.
    set_source_files_properties(${_units} PROPERTIES COMPILE_OPTIONS -Wno-subobject-linkage)
  endif()
  set(${out} ${_units} PARENT_SCOPE)
endfunction()

# quenlow_test(name folder [DEPS ...] [ALONE tests...] [COST n] [COSTS file]): one GoogleTest
# executable from a test folder. ALONE names tests (Suite.Name) that need a process of their
# own: they test what happens on the first use in a process. COST marks a program whose
# shards run long: CTest starts the costliest tests first, so that on a machine of few
# cores the short ones fill in around them instead of one long shard running alone at
# the end (a fresh build folder has no timings of an earlier run to go by). COSTS names a
# table of the program's long tests and what each took (scripts/test-costs.sh writes it):
# they are packed into shards of about equal cost, longest first.
function(quenlow_test name folder)
  cmake_parse_arguments(ARG "" "COST;COSTS" "DEPS;ALONE" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${folder}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  quenlow_batch_sources(_units ${name} ${QUENLOW_TEST_BATCH} ${_srcs})
  add_executable(${name} ${_units})
  target_link_libraries(${name} PRIVATE quenlow_flags ${ARG_DEPS} GTest::gtest GTest::gmock test_main)
  quenlow_register_tests(${name} SOURCES ${_srcs} ALONE ${ARG_ALONE} COST ${ARG_COST} COSTS ${ARG_COSTS})
endfunction()

# A sanitized test program takes a second or more of CPU only to start (relocating
# and registering its globals, the leak check at its end), more than most of its
# tests take to run. So CTest runs each program in shards, QUENLOW_TEST_SHARD tests
# a shard, each shard one process (GoogleTest's own sharding, which deals the tests
# out in turn); 0 runs every test in a process of its own, each a CTest test.
set(QUENLOW_TEST_SHARD 25 CACHE STRING "Tests run by one process of a test program (0: one process a test)")

# A shard of measured tests runs for about this long (ms), or as long as its longest test.
set(QUENLOW_SHARD_MS 60000 CACHE STRING "The measured cost a shard of a program's long tests aims at (ms)")

# quenlow_pack_tests(out_count out_prefix table alone...): the tests of a cost table (lines
# "<ms> <Suite.Name>", '#' a comment) dealt into shards of about equal cost, the costliest
# first, each to the shard that has cost least so far. Sets out_count, and for each shard
# i <out_prefix>_<i> (its GoogleTest filter) and <out_prefix>_<i>_ms; <out_prefix>_all
# holds every packed test (a filter).
function(quenlow_pack_tests out_count out_prefix table)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${table})
  file(STRINGS ${table} _lines REGEX "^[0-9]+ ")
  set(_entries)
  set(_total 0)
  set(_longest 0)
  foreach(_line ${_lines})
    string(REGEX MATCH "^([0-9]+) +([^ ]+)$" _ ${_line})
    set(_ms ${CMAKE_MATCH_1})
    set(_test ${CMAKE_MATCH_2})
    if(NOT _test OR _test IN_LIST ARGN)
      continue()
    endif()
    # Zero-padded, so that sorting the text sorts the costs.
    string(LENGTH ${_ms} _digits)
    math(EXPR _pad "12 - ${_digits}")
    string(REPEAT "0" ${_pad} _zeros)
    list(APPEND _entries "${_zeros}${_ms}|${_test}")
    math(EXPR _total "${_total} + ${_ms}")
    if(_ms GREATER _longest)
      set(_longest ${_ms})
    endif()
  endforeach()
  set(_aim ${QUENLOW_SHARD_MS})
  if(_longest GREATER _aim)
    set(_aim ${_longest})
  endif()
  math(EXPR _count "(${_total} + ${_aim} - 1) / ${_aim}")
  if(NOT _entries)
    set(_count 0)
  endif()
  set(${out_count} ${_count} PARENT_SCOPE)
  if(_count EQUAL 0)
    return()
  endif()
  math(EXPR _last "${_count} - 1")
  foreach(_i RANGE ${_last})
    set(_cost_${_i} 0)
    set(_filter_${_i} "")
  endforeach()
  set(_all "")
  list(SORT _entries ORDER DESCENDING)
  foreach(_entry ${_entries})
    string(REPLACE "|" ";" _parts ${_entry})
    list(GET _parts 0 _ms)
    list(GET _parts 1 _test)
    math(EXPR _ms "${_ms}")
    set(_least 0)
    foreach(_i RANGE ${_last})
      if(_cost_${_i} LESS _cost_${_least})
        set(_least ${_i})
      endif()
    endforeach()
    math(EXPR _cost_${_least} "${_cost_${_least}} + ${_ms}")
    string(APPEND _filter_${_least} ":${_test}")
    string(APPEND _all ":${_test}")
  endforeach()
  foreach(_i RANGE ${_last})
    string(SUBSTRING "${_filter_${_i}}" 1 -1 _filter)
    set(${out_prefix}_${_i} "${_filter}" PARENT_SCOPE)
    set(${out_prefix}_${_i}_ms ${_cost_${_i}} PARENT_SCOPE)
  endforeach()
  string(SUBSTRING "${_all}" 1 -1 _all)
  set(${out_prefix}_all "${_all}" PARENT_SCOPE)
endfunction()

# quenlow_register_tests(name SOURCES files... [ALONE tests...] [COST n] [COSTS table]): the
# CTest tests of a test program.
function(quenlow_register_tests name)
  cmake_parse_arguments(ARG "" "COST;COSTS" "SOURCES;ALONE" ${ARGN})
  if(NOT ARG_COST)
    set(ARG_COST 0)
  endif()
  if(QUENLOW_TEST_SHARD LESS_EQUAL 0)
    # Listing a sanitized test program can take long on a loaded machine.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 120)
    return()
  endif()
  # The tests a program holds, counted in its sources: a parameterized test counts
  # once, which only makes its shards a little longer.
  set(_count 0)
  foreach(_src ${ARG_SOURCES})
    file(STRINGS ${_src} _tests REGEX "^[ \t]*(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P)\\(")
    list(LENGTH _tests _n)
    math(EXPR _count "${_count} + ${_n}")
  endforeach()
  set(_filter "")
  foreach(_test ${ARG_ALONE})
    add_test(NAME ${name}/${_test} COMMAND ${name} --gtest_filter=${_test})
    set_tests_properties(${name}/${_test} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} COST ${ARG_COST})
    string(APPEND _filter ":${_test}")
  endforeach()
  # The measured long tests first, in shards of their own, each costing what its tests
  # took (in seconds over the program's COST, so that they start before its other shards).
  set(_packed 0)
  if(ARG_COSTS)
    quenlow_pack_tests(_packed _pack ${ARG_COSTS} ${ARG_ALONE})
  endif()
  set(_first 0)
  if(_packed GREATER 0)
    math(EXPR _last "${_packed} - 1")
    foreach(_i RANGE ${_last})
      math(EXPR _cost "${ARG_COST} + ${_pack_${_i}_ms} / 1000")
      add_test(NAME ${name}/${_i} COMMAND ${name} --gtest_filter=${_pack_${_i}})
      set_tests_properties(${name}/${_i} PROPERTIES WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} COST ${_cost})
    endforeach()
    string(APPEND _filter ":${_pack_all}")
    string(REPLACE ":" ";" _listed "${_pack_all}")
    list(LENGTH _listed _n)
    math(EXPR _count "${_count} - ${_n}")
    set(_first ${_packed})
  endif()
  # The rest (every test the table does not list) dealt out in turn by GoogleTest.
  math(EXPR _shards "(${_count} + ${QUENLOW_TEST_SHARD} - 1) / ${QUENLOW_TEST_SHARD}")
  if(_shards LESS 1)
    set(_shards 1)
  endif()
  if(_filter)
    string(SUBSTRING "${_filter}" 1 -1 _filter)
    set(_filter ";GTEST_FILTER=-${_filter}")
  endif()
  math(EXPR _last "${_shards} - 1")
  foreach(_i RANGE ${_last})
    math(EXPR _n "${_first} + ${_i}")
    add_test(NAME ${name}/${_n} COMMAND ${name})
    set_tests_properties(${name}/${_n} PROPERTIES
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${_shards};GTEST_SHARD_INDEX=${_i}${_filter}"
      WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} COST ${ARG_COST})
  endforeach()
endfunction()
