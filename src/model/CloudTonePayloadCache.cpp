// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The process-wide cache of ToneShare payloads and the load that fills it.

#include "CloudTone.h"
#include "JsonDecodingError.h"
#include "ToneDetailsClient.h"

#include <QCoreApplication>
#include <QThread>

namespace {

constexpr qsizetype payloadCacheLimit = 100;

void assertMainThread()
{
    Q_ASSERT_X(
        !QCoreApplication::instance() || QThread::currentThread() == QCoreApplication::instance()->thread(),
        "CloudTone::payloadCache", "used off the main thread");
}

void cachePayload(const QString &toneId, const ZozavTonePayload &payload)
{
    CloudTone::payloadCache().insert(toneId, new CloudTone::CachedPayload { payload });
}

// Takes the tone by value: the caller's copy may be gone before the load
// resumes.
QCoro::Task<ZozavTonePayload> loadPayloadOf(CloudTone tone, ToneDetailsClient *client)
{
    if (const CloudTone::CachedPayload *cached = CloudTone::payloadCache().object(tone.id))
        co_return cached->value;

    // A listed "preset_data" that does not read is no error: the details
    // request below takes over.  One too long to be a tone was dropped when
    // the listing was read, and one past the budget of a tone is refused
    // unparsed, so the main thread parses no more than a tone's worth.
    if (tone.presetData) {
        Result<ZozavTonePayload> embedded = ZozavTonePayload::fromJson(tone.presetData->toUtf8());
        if (embedded) {
            ZozavTonePayload payload = tone.normalizedPayload(std::move(embedded).value());
            cachePayload(tone.id, payload);
            co_return payload;
        }
    }

    const QString authState = co_await client->validSession();
    const CloudTone details = co_await client->fetchToneDetails(tone.id, authState);
    assertMainThread();
    if (details.presetDataTooLarge)
        throw JsonDecodingError(ZozavTonePayload::tooLargeText());
    if (!details.presetData)
        std::rethrow_exception(client->noDataError());
    Result<ZozavTonePayload> fetched = ZozavTonePayload::fromJson(details.presetData->toUtf8());
    if (!fetched)
        throw JsonDecodingError(std::move(fetched).error());

    // Normalised with the details, stored under the id the load was asked for.
    ZozavTonePayload payload = details.normalizedPayload(std::move(fetched).value());
    cachePayload(tone.id, payload);
    co_return payload;
}

} // namespace

QCache<QString, CloudTone::CachedPayload> &CloudTone::payloadCache()
{
    assertMainThread();
    // Each entry costs 1, so the limit counts entries.
    static QCache<QString, CachedPayload> cache(payloadCacheLimit);
    return cache;
}

QCoro::Task<ZozavTonePayload> CloudTone::loadPayload(ToneDetailsClient &client) const
{
    return loadPayloadOf(*this, &client);
}
