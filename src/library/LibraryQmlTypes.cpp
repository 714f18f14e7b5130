// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LibraryQmlTypes.h"

#include "AuthState.h"
#include "ConnectionQmlTypes.h"
#include "ErrorInfo.h"
#include "ToneSource.h"
#include "TonesStore.h"

// The engine's enums are registered on the first call only, but the connection types are
// registered on every call, so repeating them is left to their own function.
void registerLibraryQmlTypes()
{
    registerConnectionQmlTypes();
    // A function-local static's initializer runs once and is thread-safe under C++11, so only the
    // first call registers the four enum sets.
    static const bool registered = [] {
        registerEngineQmlEnums(AuthState::staticMetaObject, "AuthState");
        registerEngineQmlEnums(ErrorInfo::staticMetaObject, "ErrorInfo");
        registerEngineQmlEnums(ToneSource::staticMetaObject, "ToneSource");
        registerEngineQmlEnums(TonesStore::staticMetaObject, "TonesStore");
        return true;
    }();
    Q_UNUSED(registered)
}
