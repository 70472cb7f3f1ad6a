# Warnings set once and applied to every target of the project.
option(QUELMA_WERROR "Treat warnings as errors (CI does; off by default, so a newer compiler never breaks a user's build)" OFF)
add_library(quelma_warnings INTERFACE)
target_compile_options(quelma_warnings INTERFACE -Wall -Wextra $<$<BOOL:${QUELMA_WERROR}>:-Werror>)

# The program's own code (the modules and the two programs, not the tests)
# also keeps its conversions, casts, names and class hierarchies explicit.
add_library(quelma_strict_warnings INTERFACE)
target_compile_options(quelma_strict_warnings INTERFACE -Wshadow -Wold-style-cast -Wconversion
                       -Wsign-conversion -Wnon-virtual-dtor -Woverloaded-virtual)
target_link_libraries(quelma_strict_warnings INTERFACE quelma_warnings)

# Results must be bit-identical on every machine: no fused multiply-adds behind our back.
add_compile_options(-ffp-contract=off)
