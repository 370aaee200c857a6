# SPDX-License-Identifier: MIT
# The labels that the presets and scripts filter on go with the test
# programs, whatever their tests are called: every test of a program has
# its program's labels, and no test of another program has them. A label
# attached to a test by its name would be lost, without a word, when the
# test is renamed; this check would then fail.
# Usage: cmake -DBUILD_DIR=... -DCTEST=... -P labels_test.cmake
cmake_minimum_required(VERSION 3.25)

# Each program, and the one label that it carries with no program but
# those of the same label.
set(kit_label_of_large_input_test large)
set(kit_label_of_client_netns_test netns)
set(kit_label_of_token_formatters_test formatters)
set(kit_label_of_formatter_edits_formatters_test formatters)
set(kit_label_of_git_code_blame_reformat_test formatters)
set(kit_label_of_token_clang_test clang)
set(kit_label_of_git_code_blame_tokens_test clang)
set(kit_labelled_programs large_input_test client_netns_test token_formatters_test formatter_edits_formatters_test
    git_code_blame_reformat_test token_clang_test git_code_blame_tokens_test)

execute_process(COMMAND ${CTEST} --test-dir ${BUILD_DIR} --show-only=json-v1
                OUTPUT_VARIABLE listing RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "ctest could not list the tests: ${failed}")
endif()

set(failures 0)
set(found "")
string(JSON tests LENGTH "${listing}" tests)
math(EXPR last "${tests} - 1")
foreach(i RANGE ${last})
    string(JSON name GET "${listing}" tests ${i} name)
    string(JSON command ERROR_VARIABLE none GET "${listing}" tests ${i} command)
    set(labels "")
    string(JSON properties ERROR_VARIABLE none LENGTH "${listing}" tests ${i} properties)
    if(properties)
        math(EXPR lastProperty "${properties} - 1")
        foreach(p RANGE ${lastProperty})
            string(JSON property GET "${listing}" tests ${i} properties ${p} name)
            if(property STREQUAL "LABELS")
                string(JSON count LENGTH "${listing}" tests ${i} properties ${p} value)
                math(EXPR lastLabel "${count} - 1")
                foreach(l RANGE ${lastLabel})
                    string(JSON label GET "${listing}" tests ${i} properties ${p} value ${l})
                    list(APPEND labels ${label})
                endforeach()
            endif()
        endforeach()
    endif()
    # The program of this test, where it is one of those labelled.
    set(its "")
    foreach(program IN LISTS kit_labelled_programs)
        string(FIND "${command}" "/${program}\"" at)
        if(NOT at EQUAL -1)
            set(its ${program})
            list(APPEND found ${program})
        endif()
    endforeach()
    foreach(program IN LISTS kit_labelled_programs)
        set(label ${kit_label_of_${program}})
        list(FIND labels ${label} has)
        if(its STREQUAL program AND has EQUAL -1)
            message(SEND_ERROR "${name}, a test of ${program}, lacks the label ${label}")
        elseif(NOT has EQUAL -1 AND NOT kit_label_of_${its} STREQUAL label)
            message(SEND_ERROR "${name} is labelled ${label}, but is no test of a program of that label")
        endif()
    endforeach()
endforeach()
foreach(program IN LISTS kit_labelled_programs)
    if(NOT program IN_LIST found)
        message(SEND_ERROR "no test of ${program} is listed")
    endif()
endforeach()
