// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Makes every enum that the views read from QML readable by its class name in
// the engine's module (see ConnectionQmlTypes.h): the amp side's, and
// AuthState, ErrorInfo, ToneSource and TonesStore (its EmptyLoadingStyle).
// Main thread, before the first QML that imports the module is loaded; later
// calls do nothing.
void registerLibraryQmlTypes();
