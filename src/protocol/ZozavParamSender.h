// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpToneModel.h"
#include "Clock.h"
#include "ZozavEditLink.h"
#include "ZozavSingleShotScheduler.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QtGlobal>

#include <map>
#include <memory>
#include <optional>

// Turns the board's small edits into amp commands (command 0x01: 0x04 a
// parameter, 0x15 an effect on or off, 0x06 an effect swap).  Parameter sends
// are throttled per parameter so a dragged slider does not flood the link, and
// some time after the last edit the amp's tone is read back and compared with
// the live model: a parameter that differs is sent again and the outcome is
// reported as a health event.  Everything outside goes through the link;
// the live model is only read.  Main thread only.
class ZozavParamSender
{
public:
    // One parameter of one effect, under the identifier the caller used.
    struct ParamKey
    {
        QString effectDspId;
        int paramIndex = 0;

        friend bool operator==(const ParamKey &, const ParamKey &) = default;
        friend bool operator<(const ParamKey &a, const ParamKey &b)
        {
            return a.effectDspId < b.effectDspId
                || (a.effectDspId == b.effectDspId && a.paramIndex < b.paramIndex);
        }
    };

    // Minimum spacing of two sends of one parameter.
    static constexpr double paramSendInterval = 0.15;
    // From the last edit to the verification read.
    static constexpr double paramVerificationDelay = 1.5;
    // An effect edited more recently than this is not corrected.
    static constexpr double paramVerificationGracePeriod = 1.0;
    // Two values this close count as equal in a verification.
    static constexpr float verificationTolerance = 0.01f;

    ZozavParamSender(const AmpToneModel &ampToneModel, Clock &clock, ZozavEditLink &link);
    ~ZozavParamSender();
    ZozavParamSender(const ZozavParamSender &) = delete;
    ZozavParamSender &operator=(const ZozavParamSender &) = delete;

    // Every body built from now on ends with 0x00 (as the amp's model asks).
    void setAppendsTrailingZero(bool appends) { m_appendsTrailingZero = appends; }

    // A parameter moved on the board.  Nothing happens for an effect that
    // the live model does not hold or holds switched off.
    void sendParameter(const QString &effectDspId, int index, float value);
    void setEffectActive(const QString &effectDspId, bool active);
    void sendEffectChange(const QString &from, const QString &to);
    // Compares a tone just read from the amp with the live model.
    void verify(const QList<AmpToneModel::EffectSlot> &received);
    // Drops the throttle state of one effect (pending sends included).
    void cancelPendingSends(const QString &effectDspId);
    // Drops every pending send, the verification timer and all bookkeeping.
    void cancelAll();

    // Parameter body: identifier string, index byte, 0xCA and the value
    // big-endian, 0x00 when `appendsTrailingZero`.  Nothing when the
    // identifier is longer than 95 UTF-8 bytes or the index is outside 0..255.
    std::optional<QByteArray> makeParamData(const QString &effectDspId, int index, float value) const;
    // On/off body: identifier string, 0xC3 (on) or 0xC2 (off), 0x00 when
    // `appendsTrailingZero`.  Nothing for an identifier that is too long.
    std::optional<QByteArray> makeToggleData(const QString &effectDspId, bool active) const;
    // Swap body: the old and the new identifier strings, one 0x00 when
    // `appendsTrailingZero`.
    std::optional<QByteArray> makeSwapData(const QString &from, const QString &to) const;

    // Bookkeeping, for the manager and for tests.
    const QSet<QString> &unverifiedParamEffects() const { return m_unverifiedParamEffects; }
    bool hasPendingSend(const ParamKey &key) const;
    bool isVerificationArmed() const { return m_paramVerificationScheduler.isPending(); }
    std::optional<double> lastParamSendTime(const ParamKey &key) const;

private:
    void send(quint8 sub, const std::optional<QByteArray> &body, const char *what);
    void sendParamNow(const ParamKey &key, float value);
    void armVerification();
    void runVerification();
    std::optional<AmpToneModel::EffectSlot> firstMatchingSlot(const QString &id) const;

    const AmpToneModel &m_model;
    Clock &m_clock;
    ZozavEditLink &m_link;
    bool m_appendsTrailingZero = false;
    QHash<ParamKey, double> m_lastParamSendTime;
    // A fired send keeps its (idle) scheduler until the key is touched again,
    // so a timer is never destroyed from inside its own action.
    std::map<ParamKey, std::unique_ptr<ZozavSingleShotScheduler>> m_pendingParamSend;
    QHash<QString, double> m_recentEditTimeByEffect;
    QSet<QString> m_unverifiedParamEffects;
    ZozavSingleShotScheduler m_paramVerificationScheduler;
};

size_t qHash(const ZozavParamSender::ParamKey &key, size_t seed = 0) noexcept;
