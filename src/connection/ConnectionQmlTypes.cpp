// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ConnectionQmlTypes.h"

#include "AmpGainCategory.h"
#include "AmpViewState.h"
#include "EffectCategory.h"
#include "ToneTransferState.h"
#include "ZozavAmpModel.h"
#include "ZozavBLEManager.h"
#include "ZozavCentralManaging.h"
#include "ZozavConnectionState.h"
#include "ZozavTransportError.h"

#include <QtQml/qqml.h>

void registerEngineQmlEnums(const QMetaObject &metaObject, const char *name)
{
    // Registered as version 1.0. The reason text is what QML reports if a script tries to create
    // the type.
    qmlRegisterUncreatableMetaObject(metaObject, engineQmlUri, 1, 0, name,
        QStringLiteral("%1 only holds enums in QML").arg(QLatin1String(name)));
}

void registerConnectionQmlTypes()
{
    // The static's initialiser runs once, and the language makes it thread-safe, so repeated calls
    // register nothing twice.
    static const bool registered = [] {
        registerEngineQmlEnums(AmpGainCategory::staticMetaObject, "AmpGainCategory");
        registerEngineQmlEnums(EffectCategory::staticMetaObject, "EffectCategory");
        registerEngineQmlEnums(ZozavAmpModelEnum::staticMetaObject, "ZozavAmpModel");
        registerEngineQmlEnums(ZozavTransportError::staticMetaObject, "ZozavTransportError");
        registerEngineQmlEnums(ZozavCentralStateEnum::staticMetaObject, "ZozavCentralState");
        registerEngineQmlEnums(ZozavConnectionState::staticMetaObject, "ZozavConnectionState");
        registerEngineQmlEnums(ToneTransferState::staticMetaObject, "ToneTransferState");
        registerEngineQmlEnums(AmpViewStateEnum::staticMetaObject, "AmpViewState");
        // The manager's own meta-object is registered under its class name so QML can read its
        // ConnectionHealth enum.
        registerEngineQmlEnums(ZozavBLEManager::staticMetaObject, "ZozavBLEManager");
        return true;
    }();
    Q_UNUSED(registered)
}
