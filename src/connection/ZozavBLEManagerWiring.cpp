// The manager's owned collaborators and the callbacks through which they
// reach it.  Every callback holds the manager weakly: once it is gone a
// command does nothing and a question gets its inert answer.

#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavCommandCodes.h"
#include "ZozavParamSender.h"

namespace Codes = ZozavCommandCodes;

// Builds the uploader with fixed settings; the delays and timeouts are numbers in the units the
// shared clock counts in. The uploader keeps a reference to the amp tone model, so
// `m_ampToneModel` must be set and must outlive it. A default-built encoder is handed over here,
// apart from the manager's own `m_encoder`.
std::unique_ptr<Zozav2ToneUploader> ZozavBLEManager::makeToneUploader()
{
    Zozav2ToneUploader::Configuration configuration;
    configuration.toneChunkDataLimit = 128;
    configuration.presetSwitchDelay = 0.5;
    configuration.postSendKickoffDelay = 0.15;
    configuration.chunkAckTimeout = 0.6;
    configuration.liveSyncTimeout = 1.0;
    // A send is over only once the amp is seen to hold the tone.
    configuration.confirmsByReadBack = true;
    return std::make_unique<Zozav2ToneUploader>(
        *m_ampToneModel, m_clock, configuration, ZozavMessageEncoder {});
}

std::unique_ptr<ZozavParamSender> ZozavBLEManager::makeParamSender()
{
    // The sender keeps a reference to the amp tone model and the clock, so both must outlive it.
    return std::make_unique<ZozavParamSender>(*m_ampToneModel, m_clock);
}

void ZozavBLEManager::wireToneUploader()
{
    // Each callback checks this guarded pointer. A call arriving after the manager is destroyed
    // then does nothing, or gives its inert answer, and never touches a dangling object.
    const QPointer<ZozavBLEManager> self(this);
    Zozav2ToneUploader::Callbacks &callbacks = m_toneUploader->callbacks;

    // Uploader events are logged under the "transfer" category.
    callbacks.onEvent = [self](const QString &event, const Zozav2ToneUploader::Fields &fields) {
        if (self)
            self->logEvent(QStringLiteral("transfer"), event, fields);
    };
    callbacks.send = [self](const QByteArray &block) {
        if (self)
            self->writeToAmp(block);
    };
    callbacks.transition = [self](const ZozavBLEManagerEvent &event) {
        if (self)
            self->apply(event);
    };
    callbacks.scheduleRefresh = [self](double delay) {
        if (self)
            self->scheduleToneRefresh(delay);
    };
    // The preset switch goes out with a fixed body and raw false, unlike the live-sync request
    // below, which sets raw.
    callbacks.sendPresetSwitch = [self] {
        if (self)
            self->sendFixedCommand(Codes::appWrite, Codes::presetSwitch, QByteArray::fromHex("007f"), false);
    };
    callbacks.sendLiveSyncRequest = [self] {
        if (self)
            self->sendFixedCommand(Codes::appRequest, Codes::liveSync, QByteArray::fromHex("01120001"), true);
    };
    // Answers false once the manager is gone, so the uploader never sees a ready write path
    // without one.
    callbacks.isWritePathReady = [self] { return self && self->isWritePathReady(); };
    callbacks.markDesynced = [self] {
        if (self)
            self->markDesynced();
    };
    callbacks.markCleanOp = [self] {
        if (self)
            self->markCleanOp();
    };
    callbacks.setLastError = [self](const QString &text) {
        if (self)
            self->setLastError(text);
    };
    // Here the inert answer is true. The uploader may go ahead, but dispatchDeferred then does
    // nothing because the manager is gone.
    callbacks.canDispatchDeferred = [self] { return !self || self->canDispatchDeferred(); };
    callbacks.onDeferredDispatchBlocked = [self] {
        if (self)
            self->scheduleDeferredDispatchRetry();
    };
    callbacks.dispatchDeferred
        = [self](const ZozavTonePayload &payload, const std::optional<ToneReference> &reference) {
              if (self)
                  self->sendTone(payload, reference);
          };
    // With no manager the payload comes back unchanged rather than empty.
    callbacks.preparePayloadForSend = [self](const ZozavTonePayload &payload) {
        return self ? self->preparePayloadForSend(payload) : payload;
    };
    callbacks.onResend = [self] {
        if (self)
            self->prepareResend();
    };
    callbacks.onFailed = [self] {
        if (self)
            self->showAmpToneAfterFailedSend();
    };
}

void ZozavBLEManager::wireParamSender()
{
    const QPointer<ZozavBLEManager> self(this);
    ZozavParamSender::Callbacks &callbacks = m_paramSender->callbacks;

    // Parameter edits are always sent with raw false.
    callbacks.sendCommand = [self](quint8 cmd, quint8 sub, const QByteArray &body) {
        if (self)
            self->sendCommand(cmd, sub, body, false);
    };
    callbacks.requestCurrentTone = [self] {
        if (self)
            self->sendToneRequest();
    };
    // Any event other than desynced counts as a clean operation.
    callbacks.onHealthEvent = [self](ZozavParamHealthEvent event) {
        if (!self)
            return;
        if (event == ZozavParamHealthEvent::desynced)
            self->markDesynced();
        else
            self->markCleanOp();
    };
    // Both questions answer false once the manager is gone.
    callbacks.isConnected = [self] { return self && self->state().connection.isConnected(); };
    callbacks.isSendingTone = [self] { return self && self->state().transfer.isTransferInFlight(); };
    // Needs no manager: the rule reads the user's setting only.
    callbacks.applyUserSettings = [&gate = m_noiseGate](const QString &effectDspId, int index, float value) {
        return gate.noiseGateValue(effectDspId, index, value);
    };
}

// A blocked deferred dispatch is retried after a fixed 0.1.
void ZozavBLEManager::scheduleDeferredDispatchRetry()
{
    armDeferredDispatchRetry(0.1);
}

void ZozavBLEManager::armDeferredDispatchRetry(double delay)
{
    const QPointer<ZozavBLEManager> self(this);
    // The scheduled call reads the connection and transfer state when it fires, not when it is
    // armed. A dispatch blocked earlier is judged on the state current at that time.
    m_deferredToneDispatchRetryScheduler.schedule(delay, [self] {
        if (!self)
            return;
        self->m_toneUploader->dispatchDeferredIfPossible(
            self->m_state.connection.isConnected(), self->m_state.transfer.isTransferInFlight());
    });
}
