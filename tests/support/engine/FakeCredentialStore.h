// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CredentialStore.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTimer>
#include <QHash>
#include <QPromise>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

// An in-memory credential store whose every operation answers on a later turn
// of the event loop, as the Secret Service does.  A test can make the write of
// one key fail (the old item is then gone, as with the keychain's delete and
// add), make deletions fail or do nothing, and hold writes or deleteAll() until
// it lets them go.  An operation still under way when the store goes ends
// as one on a keyring that went away: nothing read, an error for the rest.
class FakeCredentialStore final : public CredentialStore
{
public:
    ~FakeCredentialStore() override { *m_alive = false; }

    QCoro::Task<std::optional<QString>> get(QString key) override
    {
        const std::shared_ptr<bool> alive = m_alive;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!*alive)
            co_return std::nullopt;
        journal.append(QStringLiteral("get:") + key);
        const auto it = items.constFind(key);
        co_return it == items.cend() ? std::nullopt : std::optional<QString>(*it);
    }

    QCoro::Task<void> set(QString value, QString key) override
    {
        const std::shared_ptr<bool> alive = m_alive;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throwIfGone(*alive);
        if (m_gate) {
            QFuture<void> gate = m_gate->future();
            ++heldWrites;
            co_await gate;
            throwIfGone(*alive);
            --heldWrites;
        }
        journal.append(QStringLiteral("set:") + key);
        if (failingKey == key) {
            items.remove(key);
            throw CredentialStoreError::unhandled(-1, QStringLiteral("write refused"));
        }
        items.insert(key, value);
    }

    QCoro::Task<void> remove(QString key) override
    {
        const std::shared_ptr<bool> alive = m_alive;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throwIfGone(*alive);
        journal.append(QStringLiteral("remove:") + key);
        if (failRemovals)
            throw CredentialStoreError::unhandled(-2, QStringLiteral("delete refused"));
        if (!keepOnDelete)
            items.remove(key);
    }

    QCoro::Task<void> deleteAll() override
    {
        const std::shared_ptr<bool> alive = m_alive;
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throwIfGone(*alive);
        if (m_deleteGate) {
            QFuture<void> gate = m_deleteGate->future();
            ++heldDeletes;
            co_await gate;
            throwIfGone(*alive);
            --heldDeletes;
        }
        journal.append(QStringLiteral("deleteAll"));
        if (failRemovals)
            throw CredentialStoreError::unhandled(-2, QStringLiteral("delete refused"));
        if (!keepOnDelete)
            items.clear();
    }

    // Writes wait from now on until release().
    void holdWrites()
    {
        m_gate = std::make_shared<QPromise<void>>();
        m_gate->start();
    }
    // deleteAll() waits from now on until release().
    void holdDeletes()
    {
        m_deleteGate = std::make_shared<QPromise<void>>();
        m_deleteGate->start();
    }
    void release()
    {
        for (auto *gate : { &m_gate, &m_deleteGate }) {
            if (*gate)
                (*gate)->finish();
            gate->reset();
        }
    }
    int setCount() const { return int(journal.filter(QStringLiteral("set:")).size()); }

    QHash<QString, QString> items;
    QStringList journal;
    std::optional<QString> failingKey;
    bool failRemovals = false;
    // Deletions report success and keep the items, as a locked keyring's do
    // through qtkeychain.
    bool keepOnDelete = false;
    int heldWrites = 0; // writes waiting for release()
    int heldDeletes = 0; // deleteAll() calls waiting for release()

private:
    static void throwIfGone(bool alive)
    {
        if (!alive)
            throw CredentialStoreError::unhandled(-3, QStringLiteral("the keyring is gone"));
    }

    // Shared with the operations under way, which outlive the store when it
    // goes first.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::shared_ptr<QPromise<void>> m_gate;
    std::shared_ptr<QPromise<void>> m_deleteGate;
};
