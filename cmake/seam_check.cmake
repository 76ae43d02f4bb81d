# Fails when a source of the program includes anything but its own headers and a few standard
# ones, or skips the seam guard. The compiler already refuses a header of the machine or the
# host named from the include root; this also catches what the root cannot stop: a path that
# climbs out of its folder (../pc/machine.h), a header of the system (SDL2/SDL.h, <thread>), an
# include written with blanks (  #  include) or through a macro.
#
#   cmake -DROOT=<the program's tree> -P seam_check.cmake
set(program_dirs platform shell viewer song player sound)
# The standard headers the program may use: nothing that reaches a file, a thread, a clock or
# the terminal.
set(allowed_std algorithm array atomic bit cstddef cstdint cstring limits optional span string string_view
    type_traits utility)

set(bad "")
foreach(dir ${program_dirs})
  file(GLOB files ${ROOT}/${dir}/*.cpp ${ROOT}/${dir}/*.h)
  foreach(f ${files})
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include")
    set(last "")
    foreach(line ${includes})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path ${CMAKE_MATCH_1})
        set(last ${path})
        if(NOT path MATCHES "^(platform|shell|viewer|song|player|sound)/[A-Za-z0-9_]+\\.h$")
          list(APPEND bad "${f}: ${line}  (the program includes its own headers by their folder: \"viewer/font.h\")")
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<([^>]*)>")
        set(header ${CMAKE_MATCH_1})
        set(last "<${header}>")
        list(FIND allowed_std "${header}" found)
        if(found EQUAL -1)
          list(APPEND bad "${f}: ${line}  (the machine is reached through platform/, not <${header}>)")
        endif()
      else()
        list(APPEND bad "${f}: ${line}  (an include names its header plainly)")
      endif()
    endforeach()
    if(f MATCHES "\\.cpp$" AND includes AND NOT last STREQUAL "platform/seam_guard.h")
      list(APPEND bad "${f}: the last include must be \"platform/seam_guard.h\"")
    endif()
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" "\n" text "${bad}")
  message(FATAL_ERROR "the program reaches past the platform seam:\n${text}")
endif()
