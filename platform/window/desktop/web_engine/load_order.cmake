# Writes the libraries the web engine's module needs, one name a line, each after every
# library of the list it needs itself, so that the window layer can load them one at a
# time before the module (web_view.cpp) and each finds what it needs loaded already.
# The libraries are those the dynamic linker finds for the module (ldd's listing); what
# each needs is read from its dynamic section (readelf -d, its NEEDED entries), and the
# list is that graph walked depth first, a library written once all it needs are.
# Without readelf the list is ldd's order reversed, in which most but not all libraries
# come after those they need (one that then does not load alone is left to the module's
# own load); without ldd the list is empty, and the module loads its libraries at once.
# Run as: cmake -DLDD=... [-DREADELF=...] -DMODULE=... -DOUT=... -P load_order.cmake
set(names "")  # as ldd lists them
set(failed 1)
if(LDD)
  execute_process(COMMAND ${LDD} ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
endif()
if(NOT failed)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "\tlibfoo.so.1 => /usr/lib/.../libfoo.so.1 (0x...)": the name the module asks for.
    if(line MATCHES "^[ \t]*([^ \t/]+) => (/[^ \t]+)")
      list(APPEND names "${CMAKE_MATCH_1}")
      set("path_${CMAKE_MATCH_1}" "${CMAKE_MATCH_2}")
    endif()
  endforeach()
endif()

# The names a file's dynamic section says it needs, among those listed; false without
# readelf.
function(needed_of file out)
  set(${out} "" PARENT_SCOPE)
  if(NOT READELF)
    return()
  endif()
  execute_process(COMMAND ${READELF} -d ${file} OUTPUT_VARIABLE section RESULT_VARIABLE bad ERROR_QUIET)
  if(bad)
    return()
  endif()
  set(found "")
  string(REPLACE "\n" ";" lines "${section}")
  foreach(line IN LISTS lines)
    if(line MATCHES "\\(NEEDED\\)[^[]*\\[([^]]+)\\]")
      # (its match is read only once the match is made)
      if(DEFINED "path_${CMAKE_MATCH_1}")
        list(APPEND found "${CMAKE_MATCH_1}")
      endif()
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

set(order "")
if(names AND READELF)
  # Depth first from what the module needs; a library is written after all it needs
  # (a circle, which the dynamic linker allows, is broken where the walk met it).
  needed_of(${MODULE} roots)
  list(APPEND roots ${names})  # every listed library, those reached only through others too
  set(stack "")
  foreach(root IN LISTS roots)
    if(NOT DEFINED "seen_${root}")
      set("seen_${root}" 1)
      list(APPEND stack "${root}")
    endif()
    while(stack)
      list(GET stack -1 top)
      if(NOT DEFINED "needs_${top}")
        needed_of("${path_${top}}" deps)
        set("needs_${top}" "${deps}")
      endif()
      set(next "")
      foreach(dep IN LISTS "needs_${top}")
        if(NOT DEFINED "seen_${dep}")
          set(next "${dep}")
          break()
        endif()
      endforeach()
      if(next)
        set("seen_${next}" 1)
        list(APPEND stack "${next}")
      else()
        list(POP_BACK stack)
        list(APPEND order "${top}")
      endif()
    endwhile()
  endforeach()
else()
  set(order ${names})
  list(REVERSE order)
endif()
list(JOIN order "\n" text)
file(WRITE ${OUT}.tmp "${text}\n")
file(RENAME ${OUT}.tmp ${OUT})
