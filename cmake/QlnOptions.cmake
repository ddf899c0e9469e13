# One place that sets warnings and sanitizers for every QLN target.
option(QLN_WERROR "Treat warnings as errors" OFF)
option(QLN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QLN_COVERAGE "Build with gcov coverage counters" OFF)

# qln_set_options(target [PRODUCT]): PRODUCT marks the sources that go into the program and its
# tools, which are held to -Wconversion as well (tests and benchmarks are not).
function(qln_set_options target)
  cmake_parse_arguments(PARSE_ARGV 1 opt "PRODUCT" "" "")
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wno-missing-field-initializers)
  if(opt_PRODUCT)
    target_compile_options(${target} PRIVATE -Wconversion)
  endif()
  if(QLN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QLN_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined)
    target_compile_definitions(${target} PUBLIC _GLIBCXX_ASSERTIONS)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
  if(QLN_COVERAGE)
    target_compile_options(${target} PUBLIC --coverage -O0)
    target_link_options(${target} PUBLIC --coverage)
  endif()
endfunction()
