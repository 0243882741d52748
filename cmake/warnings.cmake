# Warnings are per target: tarnis_warnings(target).
function(tarnis_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                           -Wno-sign-conversion)
endfunction()

# The job file's bytes depend on every floating-point operation: the native and the mingw builds
# must round identically, so no contraction into FMA and no fast-math anywhere.
add_compile_options(-ffp-contract=off)
