// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The appearance the views draw in.  Anything other than dark is light.
enum class ColorScheme { Light, Dark };
