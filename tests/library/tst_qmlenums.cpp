// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The enums that the views read: every one reaches QML under its class name
// in the engine's module, by an upper-case key, with the value C++ uses.
#include "AmpGainCategory.h"
#include "AmpViewState.h"
#include "AuthState.h"
#include "EffectCategory.h"
#include "ErrorInfo.h"
#include "LibraryQmlTypes.h"
#include "ToneSource.h"
#include "ToneTransferState.h"
#include "TonesStore.h"
#include "ZozavAmpModel.h"
#include "ZozavBLEManager.h"
#include "ZozavCentralManaging.h"
#include "ZozavConnectionState.h"
#include "ZozavTransportError.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QTest>

#include <memory>

class TestQmlEnums : public QObject
{
    Q_OBJECT

private slots:
    // Registered once, before any row, so every engine below can resolve the module import.
    void initTestCase() { registerLibraryQmlTypes(); }

    void keyReadsAsItsValue_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("expected");

        // Generic, so plain enums and nested `Kind` enum classes alike reduce to an int. The
        // expression doubles as the row's name.
        const auto row = [](const char *expression, auto value) {
            QTest::newRow(expression) << QString::fromLatin1(expression) << int(value);
        };
        row("AmpGainCategory.HighGain", AmpGainCategory::HighGain);
        row("EffectCategory.Reverb", EffectCategory::Reverb);
        row("ZozavAmpModel.ZozavGO", ZozavAmpModel::ZozavGO);
        // C++ reaches this through the nested `Kind`, while QML is expected to use the class name
        // alone.
        row("ZozavTransportError.BluetoothUnavailable", ZozavTransportError::Kind::BluetoothUnavailable);
        row("ZozavCentralState.PoweredOn", ZozavCentralState::PoweredOn);
        row("ZozavConnectionState.Connected", ZozavConnectionState::Kind::Connected);
        row("ToneTransferState.AwaitingTonePayload", ToneTransferState::Kind::AwaitingTonePayload);
        row("AmpViewState.Loaded", AmpViewState::Loaded);
        row("ZozavBLEManager.Desynced", ZozavBLEManager::ConnectionHealth::Desynced);
        row("AuthState.LoggingIn", AuthState::Kind::LoggingIn);
        row("ErrorInfo.Unauthorized", ErrorInfo::Kind::Unauthorized);
        row("ToneSource.MyTones", ToneSource::MyTones);
        row("TonesStore.Skeleton", TonesStore::EmptyLoadingStyle::Skeleton);
        // Scoped spelling, as QML also allows for enum classes.
        row("ZozavConnectionState.Kind.Scanning", ZozavConnectionState::Kind::Scanning);
    }
    void keyReadsAsItsValue()
    {
        QFETCH(QString, expression);
        QFETCH(int, expected);

        // A fresh engine for each row, so no row sees another's compiled components.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // `var`, so a key QML cannot reach reads as undefined instead of 0.
        const QString source = QStringLiteral("import QtQml\nimport Ampwright.Engine\n"
                                              "QtObject { property var value: %1 }\n")
                                   .arg(expression);
        // Malformed QML leaves `create()` returning null; `errorString()` then explains why in the
        // failure message.
        component.setData(source.toUtf8(), QUrl(QStringLiteral("qrc:/enums.qml")));
        // The caller owns what `create()` returns; the unique_ptr deletes it when the row ends.
        const std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));

        const QVariant value = object->property("value");
        // A `var` property holding undefined reads back as an invalid QVariant. This check tells
        // that case apart from a key whose value is 0.
        QVERIFY2(value.isValid(), "the key is not reachable from QML");
        QCOMPARE(value.toInt(), expected);
    }
};

QTEST_MAIN(TestQmlEnums)
#include "tst_qmlenums.moc"
