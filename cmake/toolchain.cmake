# Language level, warnings, sanitizers, and the tools that make a rebuild quick.

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)

# Fused multiply-add would make a script's arithmetic depend on the processor.
add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -ffp-contract=off -fno-semantic-interposition)
add_compile_definitions(_GLIBCXX_ASSERTIONS)

if(VELTO_SANITIZERS)
    add_compile_options(-fsanitize=${VELTO_SANITIZERS} -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${VELTO_SANITIZERS})
endif()

find_program(CCACHE ccache)
if(CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    # Paths relative to the checkout let several checkouts share one cache.
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

# The code that every run of a script passes through, and the reading of answers that a routing condition does, is
# marked [[gnu::hot]] and linked as one stretch of its own. Spread over the whole library, where it lands hangs on all
# the code around it, and it came to fall on a few sets of the instruction cache: a condition then missed that cache
# some twenty times an evaluation, and took a tenth longer than it does with that code together. GNU ld keeps such code
# together by itself, and the code that the compiler finds cold apart; mold does both only when asked.
find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold LINKER:-z,keep-text-section-prefix)
endif()

set(VELTO_STANDARD_HEADERS
    <algorithm> <array> <atomic> <chrono> <cmath> <functional> <map> <memory> <mutex> <optional> <set> <span> <string>
    <string_view> <unordered_map> <unordered_set> <variant> <vector>)
