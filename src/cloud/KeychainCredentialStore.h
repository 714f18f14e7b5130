// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CredentialStore.h"
#include "KeyringLock.h"

#include <QHash>
#include <QObject>

#include <memory>

namespace QKeychain {
class Job;
}

// The secrets in the desktop's secret store (the Secret Service on Linux)
// through qtkeychain, as items of one service with the key as account.  It
// never falls back to plain-text storage: where there is no secret store its
// reads answer nothing and its writes throw CredentialStoreError with the
// store's own text.
//
// A locked store is a refusal, never an empty store: when qtkeychain answers
// "no such item" or "deleted" while the KeyringLock says locked, the read
// counts as failed (nothing is cached) and the deletion throws.  After a read
// was refused so, the store watches the lock and says unlocked() once the
// keyring is open again, so its items can be read once more.
//
// Values read or written are cached in memory.  Once preload() has read every
// item of the service (or deleteAll() has removed them), reads come from the
// cache alone.  qtkeychain cannot list a service's items, so preload() and
// deleteAll() work over the three keys of the sign-in.
class KeychainCredentialStore final : public QObject, public CredentialStore
{
    Q_OBJECT

public:
    // The service under which the application keeps its items.
    static constexpr auto applicationService = "com.zozav.ampwright";

    // `lock` tells whether the secret store is locked; the Secret Service's
    // by default.
    explicit KeychainCredentialStore(QString service, QObject *parent = nullptr);
    KeychainCredentialStore(QString service, std::shared_ptr<KeyringLock> lock, QObject *parent = nullptr);
    ~KeychainCredentialStore() override;

    QString service() const { return m_service; }
    bool isPreloaded() const { return m_preloaded; }
    // A read was refused by the locked keyring, and the keyring has not been
    // seen open since: what reads returned nothing may still be there.
    bool isLockedOut() const { return m_lockedOut; }
    // Asks the lock when locked out (false at once otherwise): false, and no
    // longer locked out, once the keyring is open; unlocked() is not told
    // then, the caller knowing already.  Never throws.
    QCoro::Task<bool> isStillLocked();

    // Reads every known item into the cache.  Never fails: a failure is
    // logged and the store goes on reading key by key.
    QCoro::Task<void> preload();

    QCoro::Task<std::optional<QString>> get(QString key) override;
    QCoro::Task<void> set(QString value, QString key) override;
    QCoro::Task<void> remove(QString key) override;
    QCoro::Task<void> deleteAll() override;

Q_SIGNALS:
    // The keyring that refused a read is open now (told once per refusal).
    void unlocked();

private:
    struct JobResult
    {
        int error = 0; // QKeychain::Error
        QString errorString;
        QByteArray data;
        bool locked = false; // refused because the keyring is locked
    };
    enum class ReadStatus { Found, NotFound, Failed };
    struct ReadResult
    {
        ReadStatus status = ReadStatus::Failed;
        std::optional<QString> value; // absent when the data is not UTF-8
        JobResult job;
    };

    static QCoro::Task<JobResult> run(QKeychain::Job *job);
    // `job` with its "not found" or "done" turned into a refusal when the
    // secret store turns out to be locked.
    static QCoro::Task<JobResult> runUnlocked(QKeychain::Job *job, std::shared_ptr<KeyringLock> lock);
    QCoro::Task<ReadResult> read(QString key);
    // On the lock's changed(): unlocked() when a refusal is over.
    QCoro::Task<void> lockChanged();
    // Deletes the key's item; not finding one counts as done.
    QCoro::Task<void> deleteItem(QString key);

    // A read may only fill the cache when no write or delete ran while it
    // was out; otherwise what it read may already be stale.
    bool readIsCurrent(quint64 mutationsAtStart) const
    {
        return m_mutations == mutationsAtStart && m_activeMutations == 0;
    }
    void beginMutation()
    {
        ++m_mutations;
        ++m_activeMutations;
    }
    void endMutation()
    {
        ++m_mutations;
        --m_activeMutations;
    }

    QString m_service;
    std::shared_ptr<KeyringLock> m_lock;
    QHash<QString, QString> m_itemCache;
    bool m_preloaded = false;
    bool m_lockedOut = false;
    quint64 m_mutations = 0;
    int m_activeMutations = 0;
};
