// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavParamSender.h"

#include "ProtocolLogging.h"
#include "ZozavValueWriters.h"

#include <cmath>

namespace {

constexpr quint8 commandEdit = 0x01;
constexpr quint8 subParameter = 0x04;
constexpr quint8 subToggle = 0x15;
constexpr quint8 subSwap = 0x06;

} // namespace

// Both fields are hashed, which matches the defaulted operator== on the same two fields.
size_t qHash(const ZozavParamSender::ParamKey &key, size_t seed) noexcept
{
    return qHashMulti(seed, key.effectDspId, key.paramIndex);
}

ZozavParamSender::ZozavParamSender(const AmpToneModel &ampToneModel, Clock &clock, ZozavEditLink &link)
    : m_model(ampToneModel)
    , m_clock(clock)
    , m_link(link)
    , m_paramVerificationScheduler(clock)
{
}

ZozavParamSender::~ZozavParamSender() = default;

std::optional<QByteArray> ZozavParamSender::makeParamData(
    const QString &effectDspId, int index, float value) const
{
    QByteArray body;
    // The identifier is written first, so a failure leaves nothing usable. The index must fit in
    // the single byte that follows it.
    if (index < 0 || index > 0xFF || !zozavWriteString(body, effectDspId))
        return std::nullopt;
    body.append(char(quint8(index)));
    zozavWriteFloat(body, value);
    if (m_appendsTrailingZero)
        body.append('\0');
    return body;
}

std::optional<QByteArray> ZozavParamSender::makeToggleData(const QString &effectDspId, bool active) const
{
    QByteArray body;
    if (!zozavWriteString(body, effectDspId))
        return std::nullopt;
    // These are the same on/off markers that the tone readers accept as active and inactive.
    body.append(char(active ? 0xC3 : 0xC2));
    if (m_appendsTrailingZero)
        body.append('\0');
    return body;
}

std::optional<QByteArray> ZozavParamSender::makeSwapData(const QString &from, const QString &to) const
{
    QByteArray body;
    if (!zozavWriteString(body, from) || !zozavWriteString(body, to))
        return std::nullopt;
    if (m_appendsTrailingZero)
        body.append('\0');
    return body;
}

bool ZozavParamSender::hasPendingSend(const ParamKey &key) const
{
    const auto it = m_pendingParamSend.find(key);
    // A scheduler that has fired stays in the map while idle, so finding the key alone does not
    // mean a send is waiting.
    return it != m_pendingParamSend.end() && it->second->isPending();
}

std::optional<double> ZozavParamSender::lastParamSendTime(const ParamKey &key) const
{
    const auto it = m_lastParamSendTime.constFind(key);
    if (it == m_lastParamSendTime.cend())
        return std::nullopt;
    return *it;
}

std::optional<AmpToneModel::EffectSlot> ZozavParamSender::firstMatchingSlot(const QString &id) const
{
    // A copy: what the link does afterwards may change the model.
    for (const auto &slot : m_model.effectSlots()) {
        // Only the first matching slot counts; any later slot that matches is ignored.
        if (slot.matches(id))
            return slot;
    }
    return std::nullopt;
}

void ZozavParamSender::send(quint8 sub, const std::optional<QByteArray> &body, const char *what)
{
    if (!body) {
        // Catalogue identifiers and indices are far inside the limits; only a
        // malformed identifier from elsewhere ends up here.
        qCWarning(lcProtocol) << "Dropped a" << what << "command the message format cannot carry";
        return;
    }
    m_link.sendEditCommand(commandEdit, sub, *body);
}

void ZozavParamSender::sendParamNow(const ParamKey &key, float value)
{
    send(subParameter, makeParamData(key.effectDspId, key.paramIndex, value), "parameter");
    // The time is recorded after the send, and it starts the throttle window for this key.
    m_lastParamSendTime.insert(key, m_clock.elapsed());
}

void ZozavParamSender::sendParameter(const QString &effectDspId, int index, float value)
{
    const auto slot = firstMatchingSlot(effectDspId);
    // When the effect is missing or switched off, no throttle state is kept and no verification is
    // armed.
    if (!slot || !slot->active)
        return;

    const double now = m_clock.elapsed();
    const ParamKey key { effectDspId, index };

    // Any send still waiting for this key is dropped, so only the newest value of a slider drag
    // stays queued.
    if (const auto it = m_pendingParamSend.find(key); it != m_pendingParamSend.end()) {
        it->second->cancel();
        m_pendingParamSend.erase(it);
    }

    const auto last = lastParamSendTime(key);
    // Throttle example: the last send was at 10.00 and the edit comes at 10.05. Since 0.05 < 0.15,
    // the value is scheduled a full interval later, at 10.20, rather than for the time left in the
    // window.
    if (!last || now - *last >= paramSendInterval) {
        sendParamNow(key, value);
    } else {
        auto scheduler = std::make_unique<ZozavSingleShotScheduler>(m_clock);
        // The scheduler belongs to this sender and dies with it, so the action
        // never runs without its sender.
        scheduler->schedule(paramSendInterval, [this, key, value] { sendParamNow(key, value); });
        // The emplace cannot collide with an existing entry, because any entry for this key was
        // erased above.
        m_pendingParamSend.emplace(key, std::move(scheduler));
    }

    // The effect is marked for checking, and its edit time is stored for the grace period. The
    // verification read is then scheduled paramVerificationDelay from now.
    m_unverifiedParamEffects.insert(effectDspId);
    m_recentEditTimeByEffect.insert(effectDspId, now);
    armVerification();
}

void ZozavParamSender::setEffectActive(const QString &effectDspId, bool active)
{
    // Queued parameter values of this effect are dropped before the toggle is sent, so they cannot
    // reach the amp after it.
    cancelPendingSends(effectDspId);
    m_recentEditTimeByEffect.insert(effectDspId, m_clock.elapsed());
    m_unverifiedParamEffects.insert(effectDspId);
    send(subToggle, makeToggleData(effectDspId, active), "effect on/off");
    armVerification();
}

void ZozavParamSender::sendEffectChange(const QString &from, const QString &to)
{
    // A swap changes both identifiers, so the throttle state of each is dropped and each is marked
    // for checking.
    cancelPendingSends(from);
    cancelPendingSends(to);
    const double now = m_clock.elapsed();
    m_recentEditTimeByEffect.insert(from, now);
    m_recentEditTimeByEffect.insert(to, now);
    m_unverifiedParamEffects.insert(from);
    m_unverifiedParamEffects.insert(to);
    send(subSwap, makeSwapData(from, to), "effect swap");
    armVerification();
}

void ZozavParamSender::cancelPendingSends(const QString &effectDspId)
{
    QSet<ParamKey> keys;
    // Keys are gathered under each matching slot's canonical identifier, one per parameter. The
    // set merges duplicates.
    const auto chain = m_model.effectSlots();
    for (const auto &slot : chain) {
        if (!slot.matches(effectDspId))
            continue;
        const QString canonical = slot.canonicalDspId();
        for (int i = 0; i < slot.params.size(); ++i)
            keys.insert(ParamKey { canonical, i });
    }
    // sendParameter keys its state by the identifier the caller used, so keys recorded under
    // exactly this identifier are added as well.
    for (auto it = m_lastParamSendTime.cbegin(); it != m_lastParamSendTime.cend(); ++it) {
        if (it.key().effectDspId == effectDspId)
            keys.insert(it.key());
    }
    for (const auto &key : std::as_const(keys)) {
        if (const auto it = m_pendingParamSend.find(key); it != m_pendingParamSend.end()) {
            it->second->cancel();
            m_pendingParamSend.erase(it);
        }
        // Once the last send time is removed, the next edit of this parameter is sent at once.
        m_lastParamSendTime.remove(key);
    }
}

void ZozavParamSender::cancelAll()
{
    m_paramVerificationScheduler.cancel();
    m_unverifiedParamEffects.clear();
    for (auto &entry : m_pendingParamSend)
        entry.second->cancel();
    m_pendingParamSend.clear();
    m_lastParamSendTime.clear();
    m_recentEditTimeByEffect.clear();
}

void ZozavParamSender::armVerification()
{
    m_paramVerificationScheduler.schedule(paramVerificationDelay, [this] { runVerification(); });
}

void ZozavParamSender::runVerification()
{
    // Nothing has been edited since the last verification, so no read is requested.
    if (m_unverifiedParamEffects.isEmpty())
        return;
    if (!m_link.isConnected())
        return; // the set stays; the next edit arms the timer again
    // While the link is sending a tone, the read is put off by arming the timer again instead of
    // being requested now.
    if (m_link.isSendingTone()) {
        armVerification();
        return;
    }
    m_link.requestCurrentTone();
}

void ZozavParamSender::verify(const QList<AmpToneModel::EffectSlot> &received)
{
    if (m_unverifiedParamEffects.isEmpty())
        return;
    // An empty reply leaves nothing to compare, so it is reported as clean and ends this
    // verification.
    if (received.isEmpty()) {
        m_link.reportEditHealth(ZozavParamHealthEvent::cleanOp);
        m_unverifiedParamEffects.clear();
        return;
    }

    const double now = m_clock.elapsed();
    bool mismatch = false;
    bool deferred = false;
    for (const auto &reported : received) {
        const QString reportedCanonical = reported.canonicalDspId();
        // An effect counts as edited when its reported, wire or canonical identifier is in the
        // set.
        const bool edited = m_unverifiedParamEffects.contains(reported.dspId)
            || (reported.wireDspId && m_unverifiedParamEffects.contains(*reported.wireDspId))
            || m_unverifiedParamEffects.contains(reportedCanonical);
        if (!edited)
            continue;
        // The reply is compared with the live slot that matches the reported identifier. Effects
        // that are switched off in the model are skipped.
        const auto live = firstMatchingSlot(reported.dspId);
        if (!live || !live->active)
            continue;

        const QString canonical = live->canonicalDspId();
        // Only the parameters present on both sides are compared.
        const auto count = std::min(live->params.size(), reported.params.size());
        for (qsizetype k = 0; k < count; ++k) {
            // The reported value is first passed through the link's user settings, and the result
            // is compared with the model's value.
            const float expected = m_link.applyUserSettings(reported.dspId, int(k), reported.params.at(k));
            const float held = live->params.at(k);
            // A value that is not a number compares as no difference: the
            // model never holds one, and sending one would not help.
            if (!(std::fabs(held - expected) > verificationTolerance))
                continue;
            // A waiting send will already deliver the model's value, so nothing is sent now and
            // the verification is retried.
            if (hasPendingSend(ParamKey { canonical, int(k) })) {
                deferred = true;
                continue;
            }
            const auto edit = m_recentEditTimeByEffect.constFind(canonical);
            // Grace example: the effect was edited at 10.0 and is verified at 10.6. Since 0.6 <
            // 1.0, it is put off and not corrected.
            if (edit != m_recentEditTimeByEffect.cend() && now - *edit < paramVerificationGracePeriod) {
                deferred = true;
                continue;
            }
            // The model holds the user's value: send it again.
            send(subParameter, makeParamData(canonical, int(k), held), "parameter");
            mismatch = true;
        }
    }

    // A single resend reports desynced and ends verification, even when other parameters were put
    // off. Deferral re-arms the timer only when nothing was resent.
    if (mismatch) {
        m_link.reportEditHealth(ZozavParamHealthEvent::desynced);
        m_unverifiedParamEffects.clear();
    } else if (deferred) {
        armVerification();
    } else {
        m_link.reportEditHealth(ZozavParamHealthEvent::cleanOp);
        m_unverifiedParamEffects.clear();
    }
}
