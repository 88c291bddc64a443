# Writes the libraries the web engine's module needs, as the dynamic linker finds them
# (ldd's order, the order it loads them in), reversed so that each comes after the
# ones it needs, one name a line: the window layer loads them one at a time before the
# module (web_view.cpp). Run as: cmake -DLDD=... -DMODULE=... -DOUT=... -P load_order.cmake
execute_process(COMMAND ${LDD} ${MODULE} OUTPUT_VARIABLE listing RESULT_VARIABLE failed ERROR_QUIET)
set(names "")
if(NOT failed)
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    # "\tlibfoo.so.1 => /usr/lib/.../libfoo.so.1 (0x...)": the name the module asks for.
    if(line MATCHES "^[ \t]*([^ \t/]+) => /")
      list(PREPEND names "${CMAKE_MATCH_1}")
    endif()
  endforeach()
endif()
# Without ldd the list is empty, and the module loads its libraries all at once.
list(JOIN names "\n" text)
file(WRITE ${OUT}.tmp "${text}\n")
file(RENAME ${OUT}.tmp ${OUT})
