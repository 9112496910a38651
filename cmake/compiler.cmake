# Language level, warnings and code generation, the same for every target of the project.

set(CMAKE_C_STANDARD 99)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

add_compile_options(-Wall -Wextra -Wshadow -Werror -Wno-missing-field-initializers -Wno-psabi)

# Fused multiply-adds would make the architectures disagree in the last bit.
add_compile_options(-ffp-contract=off -fno-semantic-interposition)

# The processors built for, and the baseline that the library then needs: SSE4.2 and POPCNT, which comes with
# it, on x86-64 (where a few kernels also have an AVX2 form, taken at run time), or NEON on ARMv7-A.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
    set(KORVO_X86_64 ON)
    add_compile_options(-msse4.2)
elseif(CMAKE_SYSTEM_PROCESSOR MATCHES "^armv7")
    set(KORVO_X86_64 OFF)
    add_compile_options(-mfpu=neon)
else()
    message(FATAL_ERROR "Korvo is built for x86-64 and for ARMv7-A with NEON, not for ${CMAKE_SYSTEM_PROCESSOR}")
endif()

if(KORVO_SANITIZE)
    add_compile_options(-fsanitize=${KORVO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${KORVO_SANITIZE})
    add_compile_definitions(_GLIBCXX_ASSERTIONS)
endif()

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
