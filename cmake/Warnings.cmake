# lumentide_warnings(target): the warning set every target of ours builds with.
add_library(lumentide_warnings INTERFACE)
target_compile_options(lumentide_warnings INTERFACE
  $<$<COMPILE_LANGUAGE:CXX,C>:-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion>)
option(LUMENTIDE_WERROR "Treat warnings as errors" OFF)
if(LUMENTIDE_WERROR)
  target_compile_options(lumentide_warnings INTERFACE -Werror)
endif()

# Test helper: a GoogleTest executable registered with CTest.
function(lumentide_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main lumentide_warnings)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${name})
endfunction()
