# The seam holds: a source compiled as the program is cannot include the machine, the host or
# the tools, cannot call what the seam guard forbids, and the include check refuses what the
# include root cannot stop.
#
#   cmake -DCXX=<compiler> -DPROGRAM_INCLUDE=<the program's include root> -DROOT=<source tree>
#         -DWORK=<scratch folder> -P seam_probe.cmake
set(failures "")
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# compile(NAME TEXT RESULT OUTPUT): compiles TEXT as a source of the program would be.
function(compile name text result_var output_var)
  file(WRITE ${WORK}/${name}.cpp "${text}")
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only -I${PROGRAM_INCLUDE} ${WORK}/${name}.cpp
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  set(${result_var} ${result} PARENT_SCOPE)
  set(${output_var} "${out}" PARENT_SCOPE)
endfunction()

# The control: the program's own headers compile with these flags.
compile(own "#include \"viewer/font.h\"\n#include \"platform/dos.h\"\n#include \"platform/seam_guard.h\"\n"
        result out)
if(NOT result EQUAL 0)
  list(APPEND failures "the program's own headers do not compile with the probe's flags:\n${out}")
endif()

# Past the seam: the header is not found.
foreach(header pc/machine.h pc/dos.h host/runner.h tools/render.h)
  compile(past "#include \"${header}\"\n" result out)
  if(result EQUAL 0)
    list(APPEND failures "a program source includes \"${header}\" and compiles")
  elseif(NOT out MATCHES "${header}")
    list(APPEND failures "including \"${header}\" fails, but not for want of the header:\n${out}")
  endif()
endforeach()

# What the guard forbids fails with a text that says what to use instead.
compile(guard "#include <cstdlib>\n#include \"platform/seam_guard.h\"\nint f() { std::exit(1); }\n" result out)
if(result EQUAL 0)
  list(APPEND failures "a program source calls std::exit and compiles")
elseif(NOT out MATCHES "platform::Exit")
  list(APPEND failures "calling std::exit fails without naming platform::Exit:\n${out}")
endif()

# The include check: a copy of the real tree passes; the same tree with one bad line does not.
set(tree ${WORK}/tree)
foreach(dir platform shell viewer song player sound)
  file(COPY ${ROOT}/${dir} DESTINATION ${tree})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${ROOT}/cmake/seam_check.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  list(APPEND failures "the include check refuses the program as it is:\n${out}")
endif()
foreach(line "#include \"../pc/machine.h\"" "  #  include \"pc/machine.h\"" "#include <thread>" "#include <SDL2/SDL.h>"
             "#include \"viewer/../../host/runner.h\"" "#include VX_HEADER")
  file(READ ${ROOT}/viewer/font.cpp original)
  file(WRITE ${tree}/viewer/font.cpp "${line}\n${original}")
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${ROOT}/cmake/seam_check.cmake
                  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(result EQUAL 0)
    list(APPEND failures "the include check lets this line pass: ${line}")
  endif()
  file(WRITE ${tree}/viewer/font.cpp "${original}")
endforeach()
# A source whose last include is not the guard.
file(READ ${ROOT}/viewer/font.cpp original)
file(WRITE ${tree}/viewer/font.cpp "${original}\n#include \"viewer/font.h\"\n")
execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${tree} -P ${ROOT}/cmake/seam_check.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  list(APPEND failures "the include check lets a source end its includes after the guard")
endif()

if(failures)
  string(REPLACE ";" "\n" text "${failures}")
  message(FATAL_ERROR "${text}")
endif()
