# SPDX-FileCopyrightText: 2026 The Ampwright developers
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build tree BUILD_DIR into a fresh prefix and checks that each
# file the desktop needs is where it looks for it.
#   cmake -DBUILD_DIR=<build tree> -P InstallLayout.cmake
if(NOT BUILD_DIR)
    message(FATAL_ERROR "BUILD_DIR is not set")
endif()
set(prefix "${BUILD_DIR}/install-layout-test")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (${result}):\n${output}")
endif()
set(missing "")
foreach(file
        bin/ampwright
        share/applications/app.ampwright.Ampwright.desktop
        share/icons/hicolor/scalable/apps/app.ampwright.Ampwright.svg
        share/metainfo/app.ampwright.Ampwright.metainfo.xml)
    if(NOT EXISTS "${prefix}/${file}")
        list(APPEND missing "${file}")
    endif()
endforeach()
file(GLOB_RECURSE installed RELATIVE "${prefix}" "${prefix}/*")
file(REMOVE_RECURSE "${prefix}")
if(missing)
    message(FATAL_ERROR "not installed: ${missing}\ninstalled: ${installed}")
endif()
list(LENGTH installed count)
if(NOT count EQUAL 4)
    message(FATAL_ERROR "an install should lay out exactly the four files above, not: ${installed}")
endif()
