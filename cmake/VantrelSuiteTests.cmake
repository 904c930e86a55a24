# A gtest program's tests as one CTest test per gtest suite (see vantrel_suite_tests() in
# VantrelTargets.cmake). This file has two users:
#
# - the build, after linking a test program: `cmake -D program=... -D listing=... -D timeout=...
#   -P VantrelSuiteTests.cmake` asks the program for its cases (--gtest_list_tests) and writes
#   its suites with their number of cases into `listing`;
# - CTest, through the program's include file: vantrel_add_suite_tests() reads the listing and
#   adds a test per suite.

# vantrel_add_suite_tests(target program listing per_case_timeout env labels...): one test
# `<target>:<suite>` per suite, its limit `per_case_timeout` (0: none) times its cases, so a
# suite has the time its cases had one process each.
function(vantrel_add_suite_tests target program listing per_case_timeout env)
    if(NOT EXISTS "${listing}")
        add_test("${target}_NOT_BUILT" "${target}_NOT_BUILT")
        return()
    endif()
    include("${listing}")
    while(vantrel_suites)
        list(POP_FRONT vantrel_suites suite cases)
        set(name "${target}:${suite}")
        add_test("${name}" "${program}" "--gtest_filter=${suite}.*")
        set_tests_properties("${name}" PROPERTIES LABELS "${ARGN}" ENVIRONMENT "${env}"
            WORKING_DIRECTORY "${CMAKE_CURRENT_LIST_DIR}")
        if(per_case_timeout GREATER 0)
            math(EXPR limit "${per_case_timeout} * ${cases}")
            set_tests_properties("${name}" PROPERTIES TIMEOUT ${limit})
        endif()
    endwhile()
endfunction()

if(NOT CMAKE_SCRIPT_MODE_FILE OR NOT program)
    return()
endif()

# The listing: every line without indentation names a suite (`Suite.`, `Prefix/Suite.`,
# `Suite/0.  # TypeParam = int`), every indented one a case of it. Disabled suites and cases
# are left out, as gtest leaves them out of a run.
execute_process(COMMAND "${program}" --gtest_list_tests
    TIMEOUT ${timeout} OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${program} failed (${status}):\n${output}${errors}")
endif()
string(REPLACE ";" "\\;" output "${output}")
string(REPLACE "\n" ";" lines "${output}")
set(suites "")
set(suite "")
set(cases 0)
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( |$)")
        if(suite AND cases GREATER 0)
            list(APPEND suites "${suite}" ${cases})
        endif()
        set(suite "${CMAKE_MATCH_1}")
        set(cases 0)
        if(suite MATCHES "^DISABLED_|/DISABLED_")
            set(suite "")
        endif()
    elseif(line MATCHES "^  ([^ #][^ ]*)" AND NOT CMAKE_MATCH_1 MATCHES "^DISABLED_")
        math(EXPR cases "${cases} + 1")
    endif()
endforeach()
if(suite AND cases GREATER 0)
    list(APPEND suites "${suite}" ${cases})
endif()
file(WRITE "${listing}" "set(vantrel_suites \"${suites}\")\n")
