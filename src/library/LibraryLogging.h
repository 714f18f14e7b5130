// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// "ampwright.library": the tone library store and the artwork caches.
Q_DECLARE_LOGGING_CATEGORY(lcLibrary)
// "ampwright.library.TonesPaging": page loads with their timings, shared
// in-flight loads and prefetches.
Q_DECLARE_LOGGING_CATEGORY(lcLibraryPaging)
