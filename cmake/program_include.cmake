# The program's include root: platform/ and the program's own folders, and nothing else, so that
# a source of the program cannot name a header of the machine, the host or the tools. Used by the
# native build and the web page's.
set(VX_PROGRAM_DIRS platform shell viewer song player sound)

# vx_program_include_root(ROOT OUT): makes the root in the build folder from the tree at ROOT and
# names it in OUT.
function(vx_program_include_root root out)
  set(dir ${CMAKE_BINARY_DIR}/program_include)
  file(MAKE_DIRECTORY ${dir})
  foreach(sub ${VX_PROGRAM_DIRS})
    file(CREATE_LINK ${root}/${sub} ${dir}/${sub} SYMBOLIC)
  endforeach()
  set(${out} ${dir} PARENT_SCOPE)
endfunction()
