# What the CMakeLists.txt of a folder calls.

# Compiles TARGET with the precompiled header that OWNER builds.
function(velto_reuse_headers target owner)
    if(VELTO_PRECOMPILE_HEADERS)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    endif()
endfunction()

# Adds the source files of the current folder to the library.
function(velto_library_folder)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    if(NOT sources)
        return()
    endif()
    add_library(velto-${folder} OBJECT ${sources} ${ARGN})
    target_include_directories(velto-${folder} PRIVATE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(velto-${folder} PRIVATE velto-dependencies)
    velto_reuse_headers(velto-${folder} velto-standard-headers)
    target_sources(VelCmn PRIVATE $<TARGET_OBJECTS:velto-${folder}>)
endfunction()

# Builds the test program of the current folder. Its tests carry the folder's name as their label.
function(velto_test_folder)
    cmake_path(GET CMAKE_CURRENT_SOURCE_DIR FILENAME folder)
    file(GLOB sources CONFIGURE_DEPENDS *.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(test-${folder} ${sources})
    target_link_libraries(test-${folder} PRIVATE velto-test-support GTest::gmock_main ${ARGN})
    if(VELTO_PRECOMPILE_HEADERS)
        target_precompile_headers(test-${folder} PRIVATE ${VELTO_STANDARD_HEADERS} <gtest/gtest.h>)
    endif()
    if(VELTO_SANITIZERS MATCHES address)
        # A driver loads unixODBC's setup library only while it reads a data source, and what the library keeps of
        # it would look like a leak once the library is unloaded again.
        target_link_libraries(test-${folder} PRIVATE -Wl,--no-as-needed odbcinst -Wl,--as-needed)
    endif()
    gtest_discover_tests(test-${folder} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
        PROPERTIES LABELS ${folder} TIMEOUT 600)
endfunction()
