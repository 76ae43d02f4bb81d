include(${CMAKE_CURRENT_LIST_DIR}/program_include.cmake)
vx_program_include_root(${CMAKE_SOURCE_DIR} VX_PROGRAM_INCLUDE)

# vx_module(NAME DIR INCLUDE_ROOT): a static library of every .cpp in DIR.
function(vx_module name dir include_root)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${include_root})
endfunction()

# vx_test_dir(DIR LIBS...): one GoogleTest program per folder below tests/, named test_DIR.
function(vx_test_dir dir)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${dir}/*.cpp)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  add_executable(test_${dir} ${sources} ${support})
  target_include_directories(test_${dir} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${dir} PRIVATE VX_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_libraries(test_${dir} PRIVATE ${ARGN} GTest::gtest)
  gtest_discover_tests(test_${dir} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${dir})
endfunction()
