// Sending a browsed tone to the amp, and the key of a tone's artwork.
#include "AuthClient.h"
#include "AuthToneDetailsClient.h"
#include "ToneImageAddress.h"
#include "ToneReference.h"
#include "TonesStore.h"
#include "ZozavBLEManager.h"

QCoro::Task<void> TonesStore::send(CloudTone tone, AuthClient &auth, ZozavBLEManager &ble)
{
    return runSend(QPointer<TonesStore>(this), QPointer<AuthClient>(&auth), QPointer<ZozavBLEManager>(&ble),
        std::move(tone));
}

QCoro::Task<void> TonesStore::runSend(
    QPointer<TonesStore> self, QPointer<AuthClient> auth, QPointer<ZozavBLEManager> ble, CloudTone tone)
{
    // One send is prepared at a time; a tap meanwhile is ignored, not queued.
    if (!self || !auth || self->m_isSending)
        co_return;
    self->setIsSending(true);

    std::optional<ZozavTonePayload> payload;
    try {
        QCoro::Task<ZozavTonePayload> load = AuthToneDetailsClient::loadPayload(tone, *auth);
        payload = co_await std::move(load);
    } catch (...) {
        // Silent: the card simply does not play.
    }
    if (!self)
        co_return;
    if (payload && ble) {
        const ToneReference reference = ToneReference::fromCloudTone(tone, *payload);
        ble->sendTone(reference.payload, reference);
    }
    self->setIsSending(false);
}

QString TonesStore::pageImageKey(const CloudTone &tone)
{
    // The same normaliser as the page warm-up, so the card finds its picture.
    const std::optional<QUrl> address = ToneImageAddress::ofTone(tone);
    return address ? ToneImageAddress::key(*address) : tone.id;
}
