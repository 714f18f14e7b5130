// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sending a browsed tone to the amp, and the key of a tone's artwork.
#include "AuthClient.h"
#include "AuthToneDetailsClient.h"
#include "TaskResult.h"
#include "ToneImageAddress.h"
#include "ToneReference.h"
#include "TonesStore.h"
#include "ZozavBLEManager.h"

QCoro::Task<Result<void, ErrorInfo>> TonesStore::send(CloudTone tone, AuthClient &auth, ZozavBLEManager &ble)
{
    return runSend(QPointer<TonesStore>(this), QPointer<AuthClient>(&auth), QPointer<ZozavBLEManager>(&ble),
        std::move(tone));
}

QCoro::Task<Result<void, ErrorInfo>> TonesStore::runSend(
    QPointer<TonesStore> self, QPointer<AuthClient> auth, QPointer<ZozavBLEManager> ble, CloudTone tone)
{
    if (!self || !auth)
        co_return Result<void, ErrorInfo>(Failure(ErrorInfo::cancelled()));
    // One send is prepared at a time; a tap meanwhile is ignored, not queued.
    if (self->m_isSending)
        co_return Result<void, ErrorInfo>();
    self->setIsSending(true);

    QCoro::Task<Result<ZozavTonePayload, ErrorInfo>> loading
        = resultOf(AuthToneDetailsClient::loadPayload(tone, *auth));
    const Result<ZozavTonePayload, ErrorInfo> payload = co_await std::move(loading);
    if (!self)
        co_return Result<void, ErrorInfo>(Failure(ErrorInfo::cancelled()));
    if (payload && ble) {
        const ToneReference reference = ToneReference::fromCloudTone(tone, *payload);
        ble->sendTone(reference.payload, reference);
    }
    self->setIsSending(false);
    if (!payload)
        co_return Result<void, ErrorInfo>(Failure(payload.error()));
    co_return Result<void, ErrorInfo>();
}

QString TonesStore::pageImageKey(const CloudTone &tone)
{
    // The same normaliser as the page warm-up, so the card finds its picture.
    const std::optional<QUrl> address = ToneImageAddress::ofTone(tone);
    return address ? ToneImageAddress::key(*address) : tone.id;
}
