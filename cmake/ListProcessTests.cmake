# SPDX-FileCopyrightText: 2026 The Ampwright developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes one CTest test per test function (and data row) of a QtTest
# executable, from its -datatags listing.  Run after the executable is built:
#   cmake -DEXECUTABLE=… -DNAME=… -DLABEL=… -DOUTPUT=… -P ListProcessTests.cmake
set(environment "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=0 "${EXECUTABLE}" -datatags
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} -datatags failed: ${result}")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(content "")
set(count 0)
foreach(line IN LISTS lines)
    # "<class> <function>" or "<class> <function> <row, may hold spaces>"
    if(NOT line MATCHES "^[A-Za-z_][A-Za-z0-9_]* ([A-Za-z_][A-Za-z0-9_]*)( (.+))?$")
        continue()
    endif()
    set(function "${CMAKE_MATCH_1}")
    set(row "${CMAKE_MATCH_3}")
    if(row STREQUAL "")
        set(selector "${function}")
        set(test "${NAME}.${function}")
    else()
        set(selector "${function}:${row}")
        string(REGEX REPLACE "[^A-Za-z0-9]+" "_" row_name "${row}")
        set(test "${NAME}.${function}.${row_name}")
    endif()
    string(APPEND content "add_test([==[${test}]==] [==[${EXECUTABLE}]==] [==[${selector}]==])\n")
    string(APPEND content "set_tests_properties([==[${test}]==] PROPERTIES LABELS [==[${LABEL}]==] TIMEOUT 300 ENVIRONMENT [==[${environment}]==])\n")
    math(EXPR count "${count} + 1")
endforeach()
if(count EQUAL 0)
    message(FATAL_ERROR "${EXECUTABLE} lists no test function")
endif()
file(WRITE "${OUTPUT}" "${content}")
