# SPDX-FileCopyrightText: 2026 The Ampwright developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Shared helpers for the Ampwright targets.
set(AMPWRIGHT_CMAKE_DIR "${CMAKE_CURRENT_LIST_DIR}")

# Debug information is kept compressed: every test program links the
# libraries and QML modules statically, and uncompressed a build tree
# passes 9 GB (the sanitizer's, 18 GB).
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-gz>)
add_link_options(-Wl,--compress-debug-sections=zlib)

if(AMPWRIGHT_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for our own code only.
function(ampwright_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A subsystem library: every .cpp/.h in the folder (not below it) belongs to it.
#   ampwright_library(<name> [DEPS lib...] [QML_URI <uri>] [RESOURCE_GLOBS pattern...])
# makes ampwright_<name>, an alias Ampwright::<name>, includes the folder.
#
# With QML_URI the library is also that QML module (a library with views):
# every .qml file of the folder is one of its QML files, every file matching
# RESOURCE_GLOBS (relative to the folder, e.g. "symbols/*.svg") is bundled, and
# all of them are found under "qrc:/<uri with / for .>/".  The module's static
# plugin is ampwright_<name>plugin: an executable or test that loads the views
# links it and imports it with Q_IMPORT_QML_PLUGIN(<uri with _ for .>Plugin).
function(ampwright_library name)
    cmake_parse_arguments(ARG "" "QML_URI" "DEPS;RESOURCE_GLOBS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS
        "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
    if(NOT sources)
        # A folder whose first class has not been written yet.
        add_library(ampwright_${name} INTERFACE)
        target_link_libraries(ampwright_${name} INTERFACE ${ARG_DEPS})
        return()
    endif()
    qt_add_library(ampwright_${name} STATIC ${sources})
    add_library(Ampwright::${name} ALIAS ampwright_${name})
    target_include_directories(ampwright_${name} PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")
    target_link_libraries(ampwright_${name} PUBLIC ${ARG_DEPS})
    ampwright_warnings(ampwright_${name})
    if(ARG_QML_URI)
        file(GLOB qml_files CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
            "${CMAKE_CURRENT_SOURCE_DIR}/*.qml")
        set(resources)
        foreach(pattern ${ARG_RESOURCE_GLOBS})
            file(GLOB matched CONFIGURE_DEPENDS RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}"
                "${CMAKE_CURRENT_SOURCE_DIR}/${pattern}")
            list(APPEND resources ${matched})
        endforeach()
        qt_add_qml_module(ampwright_${name}
            URI ${ARG_QML_URI}
            VERSION 1.0
            RESOURCE_PREFIX /
            QML_FILES ${qml_files}
            RESOURCES ${resources}
        )
    endif()
endfunction()

# Every tst_*.cpp in the calling folder becomes one test executable
# named <prefix>_<file stem>, linked against LIBS, labelled LABEL.
#   ampwright_tests(<prefix> LIBS lib... [LABEL unit|view|journey])
function(ampwright_tests prefix)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(source ${tests})
        get_filename_component(stem "${source}" NAME_WE)
        string(REGEX REPLACE "^tst_" "" stem "${stem}")
        set(target "tst_${prefix}_${stem}")
        qt_add_executable(${target} "${source}")
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} ampwright_testsupport Qt6::Test)
        ampwright_warnings(${target})
        add_test(NAME ${prefix}_${stem} COMMAND ${target})
        set_tests_properties(${prefix}_${stem} PROPERTIES
            LABELS "${ARG_LABEL}"
            TIMEOUT 300
            ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=*.debug=false;ASAN_OPTIONS=detect_leaks=1:abort_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
    endforeach()
endfunction()

# As ampwright_tests(), for tests whose functions each need a process of their
# own (a library that keeps per-process state, such as QtBluetooth's bus):
# every test function, and every data row of one, becomes its own CTest test
# <prefix>_<file stem>.<function>[.<row>], listed from the built executable.
#   ampwright_process_tests(<prefix> LIBS lib... [LABEL label]
#       [DEPENDS target...] [DEFINITIONS NAME=value...])
function(ampwright_process_tests prefix)
    cmake_parse_arguments(ARG "" "LABEL" "LIBS;DEPENDS;DEFINITIONS" ${ARGN})
    if(NOT ARG_LABEL)
        set(ARG_LABEL unit)
    endif()
    file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
    foreach(source ${tests})
        get_filename_component(stem "${source}" NAME_WE)
        string(REGEX REPLACE "^tst_" "" stem "${stem}")
        set(target "tst_${prefix}_${stem}")
        qt_add_executable(${target} "${source}")
        target_link_libraries(${target} PRIVATE ${ARG_LIBS} ampwright_testsupport Qt6::Test)
        target_compile_definitions(${target} PRIVATE ${ARG_DEFINITIONS})
        if(ARG_DEPENDS)
            add_dependencies(${target} ${ARG_DEPENDS})
        endif()
        ampwright_warnings(${target})
        set(listed "${CMAKE_CURRENT_BINARY_DIR}/${target}_list.cmake")
        add_custom_command(TARGET ${target} POST_BUILD
            COMMAND "${CMAKE_COMMAND}" "-DEXECUTABLE=$<TARGET_FILE:${target}>" "-DNAME=${prefix}_${stem}"
                "-DLABEL=${ARG_LABEL}" "-DOUTPUT=${listed}" -P "${AMPWRIGHT_CMAKE_DIR}/ListProcessTests.cmake"
            VERBATIM)
        set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
        file(WRITE "${include_file}"
            "if(EXISTS \"${listed}\")\n  include(\"${listed}\")\nelse()\n"
            "  add_test(${prefix}_${stem}_NOT_BUILT ${prefix}_${stem}_NOT_BUILT)\nendif()\n")
        set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
    endforeach()
endfunction()
