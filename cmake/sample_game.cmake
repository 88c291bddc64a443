# The sample game folder the run command and the end-to-end tests use: game/ copied
# into the build tree, with its binary data built from the readable sources in
# game/data-src by quenlow_datamake. The source tree keeps only text and small art.
set(QUENLOW_GAME_DIR ${CMAKE_BINARY_DIR}/game)
set(_game_src ${CMAKE_SOURCE_DIR}/game)
file(GLOB_RECURSE _game_files CONFIGURE_DEPENDS ${_game_src}/*)
set(_game_outputs)
set(_data_sources)
foreach(_file ${_game_files})
  file(RELATIVE_PATH _rel ${_game_src} ${_file})
  if(_rel MATCHES "^data-src/")
    list(APPEND _data_sources ${_file})
  elseif(NOT _rel MATCHES "\\.(py|md)$")
    add_custom_command(OUTPUT ${QUENLOW_GAME_DIR}/${_rel}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_file} ${QUENLOW_GAME_DIR}/${_rel}
      DEPENDS ${_file} VERBATIM)
    list(APPEND _game_outputs ${QUENLOW_GAME_DIR}/${_rel})
  endif()
endforeach()
set(_data_stamp ${CMAKE_BINARY_DIR}/sample_game_data.stamp)
add_custom_command(OUTPUT ${_data_stamp}
  COMMAND quenlow_datamake ${_game_src}/data-src ${QUENLOW_GAME_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${_data_stamp}
  DEPENDS quenlow_datamake ${_data_sources}
  COMMENT "Building the sample game's data" VERBATIM)
add_custom_target(sample_game ALL DEPENDS ${_game_outputs} ${_data_stamp})
