// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The credential stores: the keychain store against a real Secret Service
// (skipped, with the store's own error shown, where none runs) and the
// plain-settings store.
#include "FakeKeyringLock.h"
#include "InsecureUserDefaultCredentialStore.h"
#include "KeychainCredentialStore.h"
#include "TestSettings.h"
#include "WebClientFixture.h"

#include <QCoro/QCoroTimer>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <qt6keychain/keychain.h>

namespace {

// The key is taken by value, so the coroutine frame holds its own copy while the store's get is
// suspended.
QCoro::Task<std::optional<QString>> getValue(CredentialStore &store, QString key)
{
    co_return co_await store.get(std::move(key));
}

// Runs the read to its end. value_or flattens the outcome, so a result that holds no value reads
// as nullopt, the same as a missing key.
std::optional<QString> get(CredentialStore &store, const QString &key)
{
    const auto outcome = runTask(getValue(store, key));
    return outcome->value.value_or(std::nullopt);
}

// Returns the write's exception, which is null on success; this is why the tests assert !set(...).
// Value comes before key, as in store.set.
std::exception_ptr set(CredentialStore &store, const QString &value, const QString &key)
{
    return runTask(store.set(value, key))->error;
}

// Writes raw bytes under a key with qtkeychain itself, bypassing the store.
QKeychain::Error writeRawBytes(const QString &service, const QString &key, const QByteArray &bytes)
{
    // The job lives on the stack, so it must not delete itself once finished; otherwise the later
    // destructor would free it a second time.
    QKeychain::WritePasswordJob job(service);
    job.setAutoDelete(false);
    // Without the insecure fallback, the bytes can only reach the keychain backend and never plain
    // settings.
    job.setInsecureFallback(false);
    job.setKey(key);
    job.setBinaryData(bytes);
    // The spy is attached before start() so that a quick finished signal is not missed.
    QSignalSpy done(&job, &QKeychain::Job::finished);
    job.start();
    // After 10 s with no answer, the helper reports OtherError instead of blocking the test.
    if (!done.wait(10000))
        return QKeychain::OtherError;
    return job.error();
}

// The Secret Service's default collection as far as its lock goes.
class FakeCollection final : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Collection")
    Q_PROPERTY(bool Locked READ locked)

public:
    // Exported over D-Bus as the Locked property of the collection interface. The test sets
    // isLocked before registering the object.
    bool locked() const { return isLocked; }
    bool isLocked = false;
};

// QString copies of the store's three key names, shared by every test below.
const QString pgKey = QString::fromLatin1(CredentialStore::pgTokenKey);
const QString accessKey = QString::fromLatin1(CredentialStore::accessTokenKey);
const QString refreshKey = QString::fromLatin1(CredentialStore::refreshTokenKey);

} // namespace

class TestCredentialStores : public QObject
{
    Q_OBJECT

private:
    // Cleared before each test, so settings checks start from an empty store.
    TestSettings settings;
    // Backing settings for the plain-settings store tests.
    QSettings userDefaults;
    // Set once per run in initTestCase; every keychain store here uses it unless it appends a
    // suffix.
    QString service;
    // Empty when the probe write worked; otherwise it holds the store's error text and the
    // keychain tests skip.
    QString unavailableReason;

    // A store on this run's own service, so no test meets another's items.
    std::unique_ptr<KeychainCredentialStore> store()
    {
        return std::make_unique<KeychainCredentialStore>(service);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A 32-bit random value printed as 8 zero-padded hex digits; 0x1a2b gives
        // "...tests.00001a2b". This keeps concurrent or earlier runs from seeing each other's
        // items.
        service = QStringLiteral("com.zozav.ampwright.tests.%1")
                      .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
        // Is there a Secret Service to talk to?  A store that cannot write
        // says why; the keychain tests are then skipped with that text.
        auto probe = store();
        const auto written = runTask(probe->set(QStringLiteral("probe"), pgKey));
        const std::exception_ptr error = written->error;
        // finished false means runTask gave up waiting, so no answer came from the service.
        if (!written->finished) {
            unavailableReason = QStringLiteral("Keyring error: the Secret Service did not answer");
        } else if (error) {
            // The error is rethrown only to inspect its type and take the store's own description
            // from it.
            try {
                std::rethrow_exception(error);
            } catch (const CredentialStoreError &e) {
                unavailableReason = e.errorDescription();
            } catch (...) {
                unavailableReason = QStringLiteral("unexpected error");
            }
        }
        // Removes the probe item whether or not the write worked; the result is ignored.
        runTask(probe->deleteAll());
    }

    void init()
    {
        settings.clear();
        // Only functions whose names begin with "keychain" depend on the probe; the Secret Service
        // lock tests check the bus themselves.
        if (QByteArray(QTest::currentTestFunction()).startsWith("keychain")) {
            if (!unavailableReason.isEmpty()) {
                // The store reported the failure; it did not pass silently.
                QVERIFY(unavailableReason.startsWith(u"Keyring error: "));
                QSKIP(qPrintable(QStringLiteral("No Secret Service on this session bus (run the "
                                                "suite through scripts/test): ")
                    + unavailableReason));
            }
        }
    }

    void cleanup()
    {
        // Wipes this run's items after every test, but only when the keychain is usable, because
        // otherwise the call would only fail again.
        if (unavailableReason.isEmpty()) {
            auto cleaner = store();
            runTask(cleaner->deleteAll());
        }
    }

    void keychainRoundTripsTheThreeItems()
    {
        auto writer = store();
        QVERIFY(!set(*writer, QStringLiteral("pgKey.jwt.token"), pgKey));
        QVERIFY(!set(*writer, QStringLiteral("accessKey-1"), accessKey));
        // Non-ASCII characters check that values survive the encoding both ways.
        QVERIFY(!set(*writer, QString::fromUtf8("refreshKey-ü-✓"), refreshKey));
        QCOMPARE(get(*writer, pgKey), std::optional<QString>("pgKey.jwt.token"));

        // A second store object reads them from the Secret Service.
        auto reader = store();
        QCOMPARE(get(*reader, pgKey), std::optional<QString>("pgKey.jwt.token"));
        QCOMPARE(get(*reader, accessKey), std::optional<QString>("accessKey-1"));
        QCOMPARE(get(*reader, refreshKey), std::optional<QString>(QString::fromUtf8("refreshKey-ü-✓")));
        // A key that was never written reads as nothing, not as an error.
        QCOMPARE(get(*reader, QStringLiteral("other")), std::nullopt);

        // Preloaded, a third reads all three at once.
        auto preloaded = store();
        // A third store reads through preload, so this path is covered alongside single reads.
        QVERIFY(runTask(preloaded->preload())->finished);
        QVERIFY(preloaded->isPreloaded());
        QCOMPARE(get(*preloaded, accessKey), std::optional<QString>("accessKey-1"));

        // Other services do not see them.
        KeychainCredentialStore stranger(service + QStringLiteral(".other"));
        QCOMPARE(get(stranger, pgKey), std::nullopt);
    }

    void keychainSetReplacesAnExistingItem()
    {
        auto first = store();
        QVERIFY(!set(*first, QStringLiteral("old"), pgKey));
        // Writing the same key twice replaces the item, seen from both the writer and a fresh
        // store.
        QVERIFY(!set(*first, QStringLiteral("new"), pgKey));
        QCOMPARE(get(*first, pgKey), std::optional<QString>("new"));
        auto second = store();
        QCOMPARE(get(*second, pgKey), std::optional<QString>("new"));
    }

    void keychainRemoveOfMissingKeySucceeds()
    {
        auto keychain = store();
        // Removing a key that is not there reports no error, both before the first write and after
        // a removal.
        QVERIFY(!runTask(keychain->remove(accessKey))->error);
        QVERIFY(!set(*keychain, QStringLiteral("value"), accessKey));
        QVERIFY(!runTask(keychain->remove(accessKey))->error);
        QCOMPARE(get(*keychain, accessKey), std::nullopt);
        auto other = store();
        QCOMPARE(get(*other, accessKey), std::nullopt);
    }

    void keychainPreloadOfNothingAnswersFromMemory()
    {
        auto keychain = store();
        // Preloading a service with no items still counts as preloaded; later reads come from
        // memory.
        QVERIFY(runTask(keychain->preload())->finished);
        QVERIFY(keychain->isPreloaded());
        // Another process (here: another store) adds an item afterwards.
        auto other = store();
        QVERIFY(!set(*other, QStringLiteral("late"), pgKey));
        // The cached answer hides the other store's later write, while the writer itself reads its
        // new value.
        QCOMPARE(get(*keychain, pgKey), std::nullopt);
        QCOMPARE(get(*other, pgKey), std::optional<QString>("late"));
    }

    void keychainDeleteAllThenSetAgain()
    {
        auto keychain = store();
        QVERIFY(!set(*keychain, QStringLiteral("p"), pgKey));
        QVERIFY(!set(*keychain, QStringLiteral("a"), accessKey));
        QVERIFY(!set(*keychain, QStringLiteral("r"), refreshKey));
        QVERIFY(!runTask(keychain->deleteAll())->error);
        // After deleteAll the store counts as preloaded, so it knows every key is gone without
        // asking the service.
        QVERIFY(keychain->isPreloaded());
        for (const QString &key : CredentialStore::knownKeys())
            QCOMPARE(get(*keychain, key), std::nullopt);
        auto other = store();
        for (const QString &key : CredentialStore::knownKeys())
            QCOMPARE(get(*other, key), std::nullopt);

        QVERIFY(!set(*keychain, QStringLiteral("again"), refreshKey));
        QCOMPARE(get(*keychain, refreshKey), std::optional<QString>("again"));
        auto third = store();
        QCOMPARE(get(*third, refreshKey), std::optional<QString>("again"));
    }

    void keychainItemThatIsNotUtf8ReadsAsNothing()
    {
        // The item is written as raw bytes, bypassing the store's encoding.
        QCOMPARE(writeRawBytes(service, accessKey, QByteArray("\xff\xfe\x80", 3)), QKeychain::NoError);
        // The temporary store lives until the end of this statement, long enough for the write to
        // finish.
        QVERIFY(!set(*store(), QStringLiteral("fine"), pgKey));
        auto reader = store();
        // The unreadable item reads as nothing both by a single read and by preload, and preload
        // still yields the readable item beside it.
        QCOMPARE(get(*reader, accessKey), std::nullopt);
        auto preloaded = store();
        QVERIFY(runTask(preloaded->preload())->finished);
        QVERIFY(preloaded->isPreloaded());
        QCOMPARE(get(*preloaded, accessKey), std::nullopt);
        QCOMPARE(get(*preloaded, pgKey), std::optional<QString>("fine"));
    }

    void keychainReadsOvertakenByWritesDoNotCacheStaleValues()
    {
        // Both items exist before the racing reads start.
        QVERIFY(!set(*store(), QStringLiteral("old"), pgKey));
        QVERIFY(!set(*store(), QStringLiteral("gone"), accessKey));

        // A preload and a get still out while a write and a delete finish.
        auto keychain = store();
        // The outcomes are held by shared pointers, so both the running tasks and the wait below
        // can reach them.
        auto preload = std::make_shared<TaskOutcome<void>>();
        auto preloading = captureOutcome(keychain->preload(), preload);
        auto read = std::make_shared<TaskOutcome<std::optional<QString>>>();
        auto reading = captureOutcome(getValue(*keychain, accessKey), read);
        // The write and the delete finish while the preload and the read started earlier may still
        // be pending.
        QVERIFY(!set(*keychain, QStringLiteral("new"), pgKey));
        QVERIFY(!runTask(keychain->remove(accessKey))->error);
        // Waits up to 10 s for both earlier tasks; their late answers must not overwrite what the
        // write and the delete left.
        QVERIFY(QTest::qWaitFor([&] { return preload->finished && read->finished; }, 10000));

        QCOMPARE(get(*keychain, pgKey), std::optional<QString>("new"));
        QCOMPARE(get(*keychain, accessKey), std::nullopt);
    }

    // Through qtkeychain a locked keyring reads as "no such item": the
    // store takes that for a refusal, caches nothing, and reads the items
    // once the keyring is open.
    void keychainLockedThenUnlocked()
    {
        auto lock = std::make_shared<FakeKeyringLock>();
        lock->locked = true;
        KeychainCredentialStore keychain(service, lock);
        QVERIFY(runTask(keychain.preload())->finished);
        // A preload refused by the lock leaves the store unpreloaded, so an empty answer is not
        // cached as the truth.
        QVERIFY(!keychain.isPreloaded());
        QCOMPARE(get(keychain, pgKey), std::nullopt);
        // The refused read made the store ask the lock.
        QVERIFY(lock->asked > 0);

        // Unlocked: the items are there (written here through another store).
        lock->locked = false;
        auto other = store();
        QVERIFY(!set(*other, QStringLiteral("p"), pgKey));
        QVERIFY(!set(*other, QStringLiteral("a"), accessKey));
        QVERIFY(!set(*other, QStringLiteral("r"), refreshKey));
        // Nothing was cached while locked, so this read reaches the service and finds the new
        // item.
        QCOMPARE(get(keychain, pgKey), std::optional<QString>("p"));
        QVERIFY(runTask(keychain.preload())->finished);
        QVERIFY(keychain.isPreloaded());
        QCOMPARE(get(keychain, refreshKey), std::optional<QString>("r"));

        // A key that is simply not there reads as nothing, the lock open.
        KeychainCredentialStore open(service + QStringLiteral(".empty"), lock);
        QVERIFY(runTask(open.preload())->finished);
        QVERIFY(open.isPreloaded());
    }

    // A read refused by the locked keyring leaves the store locked out; it
    // tells unlocked() once, when the lock has changed and is open.
    void keychainTellsWhenTheKeyringOpens()
    {
        auto lock = std::make_shared<FakeKeyringLock>();
        lock->locked = true;
        KeychainCredentialStore keychain(service + QStringLiteral(".lock"), lock);
        QSignalSpy unlocked(&keychain, &KeychainCredentialStore::unlocked);
        QVERIFY(!keychain.isLockedOut());
        QCOMPARE(get(keychain, pgKey), std::nullopt);
        // A read refused by the lock puts the store into the locked-out state.
        QVERIFY(keychain.isLockedOut());

        // Still locked: a change that is not an unlock.
        const int asked = lock->asked;
        // The store asks the lock again on a change (asked rises), but the lock is still closed,
        // so nothing is emitted. The short wait gives any wrong emission time to arrive.
        Q_EMIT lock->changed();
        QVERIFY(QTest::qWaitFor([&] { return lock->asked > asked; }, 5000));
        QTest::qWait(20);
        QCOMPARE(unlocked.count(), 0);
        QVERIFY(keychain.isLockedOut());

        lock->locked = false;
        // Two changes in a row, with the lock open, must still give one signal only.
        Q_EMIT lock->changed();
        Q_EMIT lock->changed();
        QVERIFY(unlocked.wait(5000));
        QTest::qWait(20);
        QCOMPARE(unlocked.count(), 1);
        QVERIFY(!keychain.isLockedOut());
        // A change after the unlock, with the store no longer locked out, emits nothing more.
        Q_EMIT lock->changed();
        QTest::qWait(20);
        QCOMPARE(unlocked.count(), 1);

        // Found open by asking, it tells nothing: the asker knows.
        lock->locked = true;
        QCOMPARE(get(keychain, pgKey), std::nullopt);
        QVERIFY(keychain.isLockedOut());
        // isStillLocked asks the lock directly. Finding it open this way clears the locked-out
        // state without a signal, as the final count shows.
        QCOMPARE(runTask(keychain.isStillLocked())->value, std::optional<bool>(true));
        lock->locked = false;
        QCOMPARE(runTask(keychain.isStillLocked())->value, std::optional<bool>(false));
        QVERIFY(!keychain.isLockedOut());
        Q_EMIT lock->changed();
        QTest::qWait(20);
        QCOMPARE(unlocked.count(), 1);
    }

    // Through qtkeychain a locked keyring "deletes" and keeps the item: the
    // store reports the refusal instead of success.
    void keychainLockedRefusesDeletions()
    {
        auto lock = std::make_shared<FakeKeyringLock>();
        KeychainCredentialStore keychain(service, lock);
        QVERIFY(!set(keychain, QStringLiteral("a"), accessKey));
        lock->locked = true;
        // Both deletion paths must fail the same way under the lock.
        for (const std::exception_ptr &error :
            { runTask(keychain.remove(accessKey))->error, runTask(keychain.deleteAll())->error }) {
            QVERIFY(error);
            try {
                std::rethrow_exception(error);
            } catch (const CredentialStoreError &refused) {
                // The refusal carries AccessDenied as its status and a fixed message.
                QCOMPARE(refused.status(), int(QKeychain::AccessDenied));
                QCOMPARE(refused.errorDescription(), QStringLiteral("Keyring error: The keyring is locked"));
            }
        }
        QVERIFY(!keychain.isPreloaded()); // not taken for an empty store
        // set returns an error here: the write fails under the lock because it deletes first.
        QVERIFY(set(keychain, QStringLiteral("b"), accessKey)); // writes go through a deletion first
    }

    // The Secret Service's own answer, from a stand-in service on the bus.
    void secretServiceLockReadsTheDefaultCollection_data()
    {
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("locked");
        QTest::newRow("locked") << true << true;
        QTest::newRow("open") << true << false;
        QTest::newRow("no such service") << false << false;
    }

    void secretServiceLockReadsTheDefaultCollection()
    {
        QFETCH(bool, registered);
        QFETCH(bool, locked);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus (run the suite through scripts/test)");
        // A second named connection plays the service side; the lock is pointed at that
        // connection's own unique bus name.
        QDBusConnection serviceSide = QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, QStringLiteral("ampwright-fake-secret-service"));
        FakeCollection collection;
        collection.isLocked = locked;
        if (registered) {
            // In the "no such service" row nothing is registered at the path, and the answer must
            // still finish with false.
            QVERIFY(serviceSide.registerObject(QString::fromLatin1(SecretServiceLock::defaultCollectionPath),
                &collection, QDBusConnection::ExportAllProperties));
        }
        SecretServiceLock lock(QDBusConnection::sessionBus(), serviceSide.baseService());
        const auto answer = runTask(lock.isLocked());
        QVERIFY(answer->finished);
        QCOMPARE(answer->value, std::optional<bool>(locked));
        // Tears down the object and the named connection so the next row can connect under the
        // same name.
        serviceSide.unregisterObject(QString::fromLatin1(SecretServiceLock::defaultCollectionPath));
        QDBusConnection::disconnectFromBus(QStringLiteral("ampwright-fake-secret-service"));
    }

    // The Secret Service tells of a changed collection in two ways; either
    // is a change of the lock, any other property change is not.
    void secretServiceLockHearsOfChanges_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("interface");
        QTest::addColumn<QString>("member");
        QTest::addColumn<bool>("told");
        // A collection path distinct from the service path; the item row appends "/1" to it.
        const QString collection = QStringLiteral("/org/freedesktop/secrets/collection/login");
        QTest::newRow("collection changed")
            << QString::fromLatin1(SecretServiceLock::servicePath) << "org.freedesktop.Secret.Service"
            << "CollectionChanged" << true;
        QTest::newRow("collection's properties changed") << collection << "org.freedesktop.Secret.Collection"
                                                         << "PropertiesChanged" << true;
        QTest::newRow("an item's properties changed")
            << collection + QStringLiteral("/1") << "org.freedesktop.Secret.Item"
            << "PropertiesChanged" << false;
    }

    void secretServiceLockHearsOfChanges()
    {
        QFETCH(QString, path);
        QFETCH(QString, interface);
        QFETCH(QString, member);
        QFETCH(bool, told);
        if (!QDBusConnection::sessionBus().isConnected())
            QSKIP("No session bus (run the suite through scripts/test)");
        const QString name = QStringLiteral("ampwright-fake-secret-service-changes");
        QDBusConnection serviceSide = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);
        QVERIFY(serviceSide.isConnected());
        SecretServiceLock lock(QDBusConnection::sessionBus(), serviceSide.baseService());
        QSignalSpy changed(&lock, &KeyringLock::changed);

        QDBusMessage signal;
        // CollectionChanged carries the collection's object path. PropertiesChanged carries the
        // interface name, the changed values and the invalidated names, in the D-Bus Properties
        // layout.
        if (member == u"CollectionChanged") {
            signal = QDBusMessage::createSignal(path, interface, member);
            signal << QVariant::fromValue(
                QDBusObjectPath(QStringLiteral("/org/freedesktop/secrets/collection/login")));
        } else {
            signal
                = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"), member);
            signal << interface << QVariantMap { { QStringLiteral("Locked"), false } } << QStringList();
        }
        QVERIFY(serviceSide.send(signal));
        // A second, always told, marks the end of what the first could cause.
        QDBusMessage marker = QDBusMessage::createSignal(QString::fromLatin1(SecretServiceLock::servicePath),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("CollectionChanged"));
        marker << QVariant::fromValue(QDBusObjectPath(QStringLiteral("/x")));
        QVERIFY(serviceSide.send(marker));
        // Rows that count as a change expect two signals, their own and the marker's; the others
        // expect only the marker's.
        QVERIFY(QTest::qWaitFor([&] { return changed.count() >= (told ? 2 : 1); }, 5000));
        // The short wait lets any extra signal arrive before the exact count is checked.
        QTest::qWait(20);
        QCOMPARE(changed.count(), told ? 2 : 1);
        QDBusConnection::disconnectFromBus(name);
    }

    void keychainNeverWritesPlainSettings()
    {
        auto keychain = store();
        QVERIFY(!set(*keychain, QStringLiteral("secret"), pgKey));
        // Default QSettings, cleared in init, must still hold no key after a keychain write.
        QSettings plain;
        QVERIFY2(plain.allKeys().isEmpty(), qPrintable(plain.allKeys().join(u',')));
    }

    void errorDescriptions()
    {
        // Status 8 with a message shows the message after the common prefix.
        QCOMPARE(CredentialStoreError::unhandled(8, QStringLiteral("No Secret Service")).errorDescription(),
            QStringLiteral("Keyring error: No Secret Service"));
        // With no message, the description falls back to "code" and the number.
        QCOMPARE(CredentialStoreError::unhandled(-25299).errorDescription(),
            QStringLiteral("Keyring error: code -25299"));
    }

    void insecureStoreUsesPrefixedSettingsKeys()
    {
        InsecureUserDefaultCredentialStore store(userDefaults, QStringLiteral("auth"));
        // The key is "__kc__", the namespace, "__" and the item's name, so "auth" with pgKey gives
        // "__kc__auth__pg_token".
        QCOMPARE(store.settingsKey(pgKey), QStringLiteral("__kc__auth__pg_token"));
        QVERIFY(!set(store, QStringLiteral("token"), pgKey));
        // Read through a separate QSettings to show the value sits in the shared settings under
        // that exact key.
        QCOMPARE(
            QSettings().value(QStringLiteral("__kc__auth__pg_token")).toString(), QStringLiteral("token"));
        QCOMPARE(get(store, pgKey), std::optional<QString>("token"));
        QVERIFY(!set(store, QStringLiteral("newer"), pgKey));
        QCOMPARE(get(store, pgKey), std::optional<QString>("newer"));
        QVERIFY(!runTask(store.remove(pgKey))->error);
        QCOMPARE(get(store, pgKey), std::nullopt);
        // A second removal of a key that is already gone also succeeds.
        QVERIFY(!runTask(store.remove(pgKey))->error);
    }

    void insecureStoreReadsOnlyStrings()
    {
        // A non-string value under the store's key reads as nothing rather than being converted.
        QSettings().setValue(QStringLiteral("__kc__auth__access_token"), 42);
        InsecureUserDefaultCredentialStore store(userDefaults, QStringLiteral("auth"));
        QCOMPARE(get(store, accessKey), std::nullopt);
    }

    void insecureDeleteAllKeepsOtherNamespaces()
    {
        // The namespaces "a" and "ab" share a leading letter; the test requires that clearing "a"
        // keeps "ab"'s item.
        InsecureUserDefaultCredentialStore a(userDefaults, QStringLiteral("a"));
        InsecureUserDefaultCredentialStore ab(userDefaults, QStringLiteral("ab"));
        QVERIFY(!set(a, QStringLiteral("1"), pgKey));
        QVERIFY(!set(a, QStringLiteral("2"), accessKey));
        QVERIFY(!set(ab, QStringLiteral("3"), pgKey));
        // A key outside any namespace must survive deleteAll too.
        QSettings().setValue(QStringLiteral("last_email"), QStringLiteral("x@y.z"));
        QVERIFY(!runTask(a.deleteAll())->error);
        QCOMPARE(get(a, pgKey), std::nullopt);
        QCOMPARE(get(a, accessKey), std::nullopt);
        QCOMPARE(get(ab, pgKey), std::optional<QString>("3"));
        QCOMPARE(QSettings().value(QStringLiteral("last_email")).toString(), QStringLiteral("x@y.z"));
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestCredentialStores)
#include "tst_credentialstores.moc"
