// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"

#include <QColor>

// The named colours that follow the appearance by themselves: one shade for
// light backgrounds and a brighter one for dark backgrounds.  The default
// theme and the fixed status colours are made of them.
enum class SystemColor { Gray, Cyan, Orange, Red, Purple, Blue, Teal, Green };

QColor systemColor(SystemColor color, ColorScheme scheme);
