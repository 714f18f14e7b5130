// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "KeychainCredentialStore.h"

#include "CloudLogging.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QStringDecoder>
#include <qt6keychain/keychain.h>

namespace {

// Strict UTF-8: a value whose bytes are not valid UTF-8 reads as nothing.
std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    // The decoder is stateless: the bytes are taken as the whole value, and any invalid sequence
    // sets hasError().
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Log text only: the store's own message, or the bare error number when it gave none.
QString statusMessage(int error, const QString &errorString)
{
    if (!errorString.isEmpty())
        return errorString;
    return QStringLiteral("status %1").arg(error);
}

// Deletes the job from the event loop rather than at once, since the coroutine that owns it may be
// resumed from inside the job's own finished signal.
struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

} // namespace

KeychainCredentialStore::KeychainCredentialStore(QString service, QObject *parent)
    : KeychainCredentialStore(std::move(service), std::make_shared<SecretServiceLock>(), parent)
{
}

// A null lock is allowed. runUnlocked() then returns every answer as given, and the store is never
// marked locked out.
KeychainCredentialStore::KeychainCredentialStore(
    QString service, std::shared_ptr<KeyringLock> lock, QObject *parent)
    : QObject(parent)
    , m_service(std::move(service))
    , m_lock(std::move(lock))
{
    if (m_lock)
        connect(m_lock.get(), &KeyringLock::changed, this, &KeychainCredentialStore::lockChanged);
}

KeychainCredentialStore::~KeychainCredentialStore() = default;

QCoro::Task<KeychainCredentialStore::JobResult> KeychainCredentialStore::run(QKeychain::Job *rawJob)
{
    // Owned from here on, so every way out, including destruction of the suspended coroutine,
    // schedules the job's deletion.
    std::unique_ptr<QKeychain::Job, JobDeleter> job(rawJob);
    // The job must survive finishing so its error and data can be read; JobDeleter frees it.
    job->setAutoDelete(false);
    // Plain-text storage is never chosen behind the user's back.
    job->setInsecureFallback(false);
    // start() only schedules the job; the signal cannot come before we wait.
    job->start();
    co_await qCoro(job.get(), &QKeychain::Job::finished);

    JobResult result;
    result.error = int(job->error());
    result.errorString = job->errorString();
    // Data is kept only for a successful read; writes and deletes leave it empty.
    if (auto *readJob = qobject_cast<QKeychain::ReadPasswordJob *>(job.get());
        readJob && job->error() == QKeychain::NoError)
        result.data = readJob->binaryData();
    co_return result;
}

QCoro::Task<KeychainCredentialStore::JobResult> KeychainCredentialStore::runUnlocked(
    QKeychain::Job *job, std::shared_ptr<KeyringLock> lock)
{
    // Checked before run(), which takes ownership and schedules the job's deletion once it
    // finishes.
    const bool reads = qobject_cast<QKeychain::ReadPasswordJob *>(job) != nullptr;
    QCoro::Task<JobResult> running = run(job);
    JobResult result = co_await std::move(running);
    // A locked Secret Service hides its items from qtkeychain: a read finds
    // none and a deletion "succeeds" while the item stays.
    const bool answeredNothing
        = result.error == QKeychain::EntryNotFound || (!reads && result.error == QKeychain::NoError);
    // Any other answer is taken as it stands, and with no lock there is nothing to ask.
    if (!answeredNothing || !lock)
        co_return result;
    QCoro::Task<bool> asking = lock->isLocked();
    // Only a locked keyring rewrites the answer. For example, a read giving EntryNotFound becomes
    // AccessDenied with locked set, so read() reports Failed rather than NotFound.
    if (co_await std::move(asking)) {
        result.error = QKeychain::AccessDenied;
        result.errorString = QStringLiteral("The keyring is locked");
        result.data.clear();
        result.locked = true;
    }
    co_return result;
}

QCoro::Task<KeychainCredentialStore::ReadResult> KeychainCredentialStore::read(QString key)
{
    // The store may be destroyed while the job runs, so members are touched after the await only
    // while self is set.
    QPointer<KeychainCredentialStore> self(this);
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    ReadResult result;
    // The lock goes in as its own shared_ptr, so it lives for the job even if the store does not.
    QCoro::Task<JobResult> reading = runUnlocked(job, m_lock);
    result.job = co_await std::move(reading);
    // Locked marks a lock-out. A real answer (found or not found) clears it. Any other failure
    // leaves it as it was.
    if (self && result.job.locked)
        m_lockedOut = true;
    else if (self && (result.job.error == QKeychain::NoError || result.job.error == QKeychain::EntryNotFound))
        m_lockedOut = false; // the keyring answered: it is open
    if (result.job.error == QKeychain::NoError) {
        result.status = ReadStatus::Found;
        // Bytes that are not valid UTF-8 give Found with no value, which get() and preload() treat
        // as nothing.
        result.value = decodeUtf8(result.job.data);
    } else if (result.job.error == QKeychain::EntryNotFound) {
        result.status = ReadStatus::NotFound;
    } else {
        result.status = ReadStatus::Failed;
    }
    co_return result;
}

QCoro::Task<bool> KeychainCredentialStore::isStillLocked()
{
    // Asks the lock only after a read found the keyring locked; otherwise it answers false without
    // asking.
    if (!m_lockedOut || !m_lock)
        co_return false;
    QPointer<KeychainCredentialStore> self(this);
    const std::shared_ptr<KeyringLock> lock = m_lock;
    QCoro::Task<bool> asking = lock->isLocked();
    const bool locked = co_await std::move(asking);
    // With the store gone, the answer is still returned but no member is touched.
    if (!self)
        co_return locked;
    if (!locked && m_lockedOut) {
        m_lockedOut = false;
        qCInfo(lcCloudKeychain, "keyring[%s] unlocked", qUtf8Printable(m_service));
    }
    co_return locked;
}

QCoro::Task<void> KeychainCredentialStore::lockChanged()
{
    // Only a store that is locked out cares about a change of the lock.
    if (!m_lockedOut || !m_lock)
        co_return;
    QPointer<KeychainCredentialStore> self(this);
    const std::shared_ptr<KeyringLock> lock = m_lock;
    QCoro::Task<bool> asking = lock->isLocked();
    const bool locked = co_await std::move(asking);
    // Told once: a change announced twice, or an open keyring found
    // meanwhile by isStillLocked(), ends nothing more.
    if (!self || locked || !m_lockedOut)
        co_return;
    m_lockedOut = false;
    qCInfo(lcCloudKeychain, "keyring[%s] unlocked", qUtf8Printable(m_service));
    Q_EMIT unlocked();
}

QCoro::Task<void> KeychainCredentialStore::preload()
{
    if (m_preloaded)
        co_return;
    QPointer<KeychainCredentialStore> self(this);
    // Snapshot of m_mutations, handed to readIsCurrent() once all the reads are done.
    const quint64 mutationsAtStart = m_mutations;
    const QStringList keys = knownKeys();
    QHash<QString, QString> found;
    std::optional<ReadResult> failure;
    for (const QString &key : keys) {
        // The keys are read one after another, each awaited in turn.
        ReadResult result = co_await read(key);
        if (!self)
            co_return;
        // The first failure stops the loop. The cache stays as it was and m_preloaded stays false,
        // so get() keeps asking the keyring key by key.
        if (result.status == ReadStatus::Failed) {
            failure = result;
            break;
        }
        // Keys not found, or whose bytes do not decode, are left out; after a complete preload,
        // get() answers nothing for them from the cache alone.
        if (result.status == ReadStatus::Found && result.value)
            found.insert(key, *result.value);
    }
    if (failure) {
        qCCritical(lcCloudKeychain, "preload[%s] failed: %s", qUtf8Printable(m_service),
            qUtf8Printable(statusMessage(failure->job.error, failure->job.errorString)));
        co_return;
    }
    if (m_preloaded)
        co_return; // a deleteAll() finished meanwhile and left a complete cache
    if (!readIsCurrent(mutationsAtStart)) {
        // A write or delete ran while we read: what we read may be stale.
        qCDebug(lcCloudKeychain, "preload[%s] overtaken by a write; reading key by key",
            qUtf8Printable(m_service));
        co_return;
    }
    if (found.isEmpty()) {
        qCDebug(lcCloudKeychain, "preload[%s] no items found", qUtf8Printable(m_service));
    } else {
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            m_itemCache.insert(it.key(), it.value());
        qCDebug(lcCloudKeychain, "preload[%s] succeeded, loaded %ld items", qUtf8Printable(m_service),
            long(m_itemCache.size()));
    }
    // Set even when nothing was found: from here on, a key missing from the cache counts as absent
    // without asking the keyring.
    m_preloaded = true;
}

QCoro::Task<std::optional<QString>> KeychainCredentialStore::get(QString key)
{
    // The cache answers when it is complete (preloaded) or already holds this key; otherwise the
    // keyring is asked.
    if (m_preloaded || m_itemCache.contains(key)) {
        const auto it = m_itemCache.constFind(key);
        co_return it == m_itemCache.cend() ? std::nullopt : std::optional<QString>(*it);
    }
    QPointer<KeychainCredentialStore> self(this);
    const quint64 mutationsAtStart = m_mutations;
    ReadResult result = co_await read(key);
    if (!self)
        co_return std::nullopt;
    // Following the rule that reads never fail, a failure is logged and reads as nothing. It is
    // not cached, so the next call asks again.
    if (result.status == ReadStatus::Failed) {
        qCCritical(lcCloudKeychain, "get[%s] key=%s failed: %s", qUtf8Printable(m_service),
            qUtf8Printable(key), qUtf8Printable(statusMessage(result.job.error, result.job.errorString)));
        co_return std::nullopt;
    }
    if (result.status == ReadStatus::NotFound || !result.value)
        co_return std::nullopt;
    // Cached only when no write ran during the read and no preload or deleteAll() has meanwhile
    // left a complete cache.
    if (readIsCurrent(mutationsAtStart) && !m_preloaded)
        m_itemCache.insert(key, *result.value);
    co_return result.value;
}

QCoro::Task<void> KeychainCredentialStore::deleteItem(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    QCoro::Task<JobResult> deleting = runUnlocked(job, m_lock);
    const JobResult result = co_await std::move(deleting);
    // A missing item counts as deleted. A locked keyring arrives here as AccessDenied from
    // runUnlocked(), and that throws.
    if (result.error != QKeychain::NoError && result.error != QKeychain::EntryNotFound)
        throw CredentialStoreError::unhandled(result.error, result.errorString);
}

QCoro::Task<void> KeychainCredentialStore::set(QString value, QString key)
{
    QPointer<KeychainCredentialStore> self(this);
    // beginMutation() comes before the first suspension; endMutation() follows the last, on
    // success and on failure alike, as long as the store lives.
    beginMutation();
    std::exception_ptr failure;
    JobResult result;
    try {
        // An existing item is replaced by delete and add, never updated in place.
        co_await deleteItem(key);
        if (self) {
            // The old value leaves the cache once the item is gone, so if the write then fails,
            // get() asks the keyring instead of returning the old value.
            m_itemCache.remove(key);
            auto *job = new QKeychain::WritePasswordJob(m_service);
            job->setKey(key);
            job->setTextData(value);
            // run(), not runUnlocked(): a successful write is taken as it is, without asking the
            // lock.
            result = co_await run(job);
        }
    } catch (...) {
        // The exception is held rather than left to propagate, so that endMutation() still runs
        // before it is rethrown.
        failure = std::current_exception();
    }
    // With the store gone, the coroutine ends here without touching any member or rethrowing.
    if (!self)
        co_return;
    endMutation();
    if (failure)
        std::rethrow_exception(failure);
    if (result.error != QKeychain::NoError)
        throw CredentialStoreError::unhandled(result.error, result.errorString);
    // The cache gets the new value only after the write succeeded.
    m_itemCache.insert(key, value);
}

QCoro::Task<void> KeychainCredentialStore::remove(QString key)
{
    QPointer<KeychainCredentialStore> self(this);
    beginMutation();
    std::exception_ptr failure;
    try {
        co_await deleteItem(key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    endMutation();
    if (failure)
        std::rethrow_exception(failure);
    m_itemCache.remove(key);
}

QCoro::Task<void> KeychainCredentialStore::deleteAll()
{
    QPointer<KeychainCredentialStore> self(this);
    beginMutation();
    std::exception_ptr failure;
    const QStringList keys = knownKeys();
    for (const QString &key : keys) {
        try {
            // The keys are deleted in knownKeys() order. The first failure stops the loop, so
            // later keys stay in both the keyring and the cache.
            co_await deleteItem(key);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            break;
        // The keys already deleted stay deleted, and leave the cache.
        m_itemCache.remove(key);
    }
    endMutation();
    if (failure)
        std::rethrow_exception(failure);
    // Only a full success empties the cache and marks it complete, so get() then answers nothing
    // for every key without asking the keyring.
    m_itemCache.clear();
    m_preloaded = true;
}
