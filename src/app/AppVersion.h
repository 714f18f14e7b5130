// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The version texts that About and the settings window show: the version of
// the build (the project's version) and its build number (a build option),
// each an em dash when there is none.
QString appShortVersion();
QString appBuildNumber();
