# Fails unless the two builds' JavaScript differs only in the name of the .wasm it loads:
# cmake -DSIMD=vornelux.js -DPLAIN=vornelux-plain.js -P same_glue.cmake
file(READ ${SIMD} simd)
file(READ ${PLAIN} plain)
string(REPLACE "vornelux-plain.wasm" "vornelux.wasm" plain "${plain}")
if(NOT simd STREQUAL plain)
  message(FATAL_ERROR "${PLAIN} differs from ${SIMD} in more than the .wasm's name: the page cannot load both with one")
endif()
