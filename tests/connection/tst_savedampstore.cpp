// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TestSettings.h"
#include "ZozavSavedAmpStore.h"

#include <QTest>

// Each test function starts from a cleared settings fixture and checks what ZozavSavedAmpStore
// writes and reads under the two saved-amp keys.
class SavedAmpStoreTest : public QObject
{
    Q_OBJECT
private:
    TestSettings m_settings;
    // A default QSettings uses the same scope as the QSettings() instances the checks create, so
    // writes made through the store can be seen by them.
    QSettings m_store;

private slots:
    // QtTest calls init before every test function and before every data row, so each one starts
    // by clearing the fixture.
    void init() { m_settings.clear(); }

    void saveLoadAndClearRoundTrip()
    {
        ZozavSavedAmpStore store(m_store);
        QCOMPARE(store.load(), std::nullopt);
        store.save({ QStringLiteral("aa:bb:cc:01:02:03"), QStringLiteral("Zozav GO") });
        // The identifier is stored upper-cased: "aa:bb:cc:01:02:03" is written as
        // "AA:BB:CC:01:02:03", while the name is kept as given.
        QCOMPARE(
            QSettings().value("ZozavSavedPeripheralUUID").toString(), QStringLiteral("AA:BB:CC:01:02:03"));
        QCOMPARE(QSettings().value("ZozavSavedPeripheralName").toString(), QStringLiteral("Zozav GO"));
        const auto loaded = store.load();
        QVERIFY(loaded);
        QCOMPARE(
            *loaded, (ZozavSavedAmp { QStringLiteral("AA:BB:CC:01:02:03"), QStringLiteral("Zozav GO") }));
        store.clear();
        QCOMPARE(store.load(), std::nullopt);
        // clear removes the name key outright rather than leaving an empty value.
        QVERIFY(!QSettings().contains("ZozavSavedPeripheralName"));
    }

    // An invalid QVariant in storedName means no name key is written, and an empty expectedId
    // marks a row where load must return nothing.
    void load_data()
    {
        QTest::addColumn<QVariant>("storedId");
        QTest::addColumn<QVariant>("storedName");
        QTest::addColumn<QString>("expectedId");
        QTest::addColumn<QString>("expectedName");
        // With no stored name, load still succeeds and falls back to the name "Zozav".
        QTest::newRow("uuid without name") << QVariant("1b4e28ba-2fa1-11d2-883f-0016d3cca427") << QVariant()
                                           << "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"
                                           << "Zozav";
        QTest::newRow("address in lower case")
            << QVariant("0a:1b:2c:3d:4e:5f") << QVariant("Zozav 2") << "0A:1B:2C:3D:4E:5F"
            << "Zozav 2";
        // An unrecognised identifier is rejected even when a name is present.
        QTest::newRow("garbage with a name") << QVariant("not-an-id") << QVariant("Zozav 40") << ""
                                             << "";
        QTest::newRow("address with five pairs") << QVariant("0A:1B:2C:3D:4E") << QVariant() << ""
                                                 << "";
        QTest::newRow("uuid in braces")
            << QVariant("{1b4e28ba-2fa1-11d2-883f-0016d3cca427}") << QVariant() << ""
            << "";
        // An empty stored name is kept empty, unlike a missing one.
        QTest::newRow("empty name is kept") << QVariant("1B4E28BA-2FA1-11D2-883F-0016D3CCA427")
                                            << QVariant("") << "1B4E28BA-2FA1-11D2-883F-0016D3CCA427"
                                            << "";
    }

    void load()
    {
        QFETCH(QVariant, storedId);
        QFETCH(QVariant, storedName);
        QFETCH(QString, expectedId);
        QFETCH(QString, expectedName);
        {
            QSettings settings;
            settings.setValue("ZozavSavedPeripheralUUID", storedId);
            if (storedName.isValid())
                settings.setValue("ZozavSavedPeripheralName", storedName);
        }
        const auto loaded = ZozavSavedAmpStore(m_store).load();
        if (expectedId.isEmpty()) {
            QCOMPARE(loaded, std::nullopt);
            // An unreadable identifier is left where it is.
            QCOMPARE(QSettings().value("ZozavSavedPeripheralUUID"), storedId);
        } else {
            QVERIFY(loaded);
            QCOMPARE(loaded->uuid, expectedId);
            QCOMPARE(loaded->name, expectedName);
        }
    }
};

QTEST_GUILESS_MAIN(SavedAmpStoreTest)
#include "tst_savedampstore.moc"
