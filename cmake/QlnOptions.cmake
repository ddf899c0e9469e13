# One place that sets warnings and sanitizers for every QLN target.
option(QLN_WERROR "Treat warnings as errors" OFF)
option(QLN_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

function(qln_set_options target)
  target_compile_features(${target} PUBLIC cxx_std_20)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
                                           -Wno-missing-field-initializers)
  if(QLN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  if(QLN_SANITIZE)
    target_compile_options(${target} PUBLIC -fsanitize=address,undefined -fno-omit-frame-pointer
                                            -fno-sanitize-recover=undefined)
    target_compile_definitions(${target} PUBLIC _GLIBCXX_ASSERTIONS)
    target_link_options(${target} PUBLIC -fsanitize=address,undefined)
  endif()
endfunction()
