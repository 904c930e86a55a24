# Helpers every room's CMakeLists.txt uses.

# vantrel_warnings(target): warnings on our own code only; third-party headers are SYSTEM.
# With VANTREL_WERROR (CI turns it on) every warning fails the build.
function(vantrel_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
    if(VANTREL_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
        # g++ 12 under the sanitizers reports maybe-uninitialized inside the standard library's
        # own variant, function and vector code; those stay warnings.
        if(VANTREL_SANITIZE)
            target_compile_options(${target} PRIVATE -Wno-error=maybe-uninitialized)
        endif()
    endif()
endfunction()

# Every source is listed by name; one that is listed but not on disk stops the configure, so a
# file renamed or left out of a commit is caught at once rather than quietly not built.
function(vantrel_check_sources)
    foreach(src IN LISTS ARGN)
        if(IS_ABSOLUTE "${src}")
            set(path "${src}")
        else()
            set(path "${CMAKE_CURRENT_SOURCE_DIR}/${src}")
        endif()
        if(NOT EXISTS "${path}")
            message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: ${src} is listed but missing")
        endif()
    endforeach()
endfunction()

# vantrel_library(name SOURCES ... LIBS ...): the one static library of a folder.
function(vantrel_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    vantrel_check_sources(${ARG_SOURCES})
    set(sources ${ARG_SOURCES})
    if(NOT sources)
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_LIBS})
        return()
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_LIBS})
    vantrel_warnings(${name})
endfunction()

# vantrel_tests(name SOURCES ... LIBS ...): the one test executable of a folder. Fixtures sit in
# testdata/ beside the tests and are found through VANTREL_TESTDATA, never the working folder.
function(vantrel_tests name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    vantrel_check_sources(${ARG_SOURCES})
    set(sources ${ARG_SOURCES})
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main)
    target_compile_definitions(${name} PRIVATE
        VANTREL_TESTDATA="${CMAKE_CURRENT_SOURCE_DIR}/testdata")
    vantrel_warnings(${name})
    # Each executable's tests carry its name as a label, so one suite can be run alone
    # (scripts/test --only kernel_tests).
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
        PROPERTIES ENVIRONMENT "HOME=${CMAKE_BINARY_DIR}/test-home" LABELS ${name})
endfunction()
