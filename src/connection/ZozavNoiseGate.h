// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavPayloadPreparer.h"
#include "ZozavTonePayload.h"

#include <QList>
#include <QString>

#include <optional>

class QSettings;

// The "Disable Noise Gate" option as it applies to what the amp receives.
// While the setting is on, the noise gate's first two parameters go out as
// 0.0, in whole tones and in single edits, whatever the application holds;
// the gate's on/off state and its other values go out as they are.  The
// values a sent tone carried are kept in the settings for the settings window
// to restore.  The setting is read again at every use.
class ZozavNoiseGate final : public ZozavPayloadPreparer
{
public:
    // The effect the option applies to.
    static const QString &noiseGateId();

    explicit ZozavNoiseGate(QSettings &settings);

    // The user switched the noise gate off ("disableNoiseGate").
    bool isNoiseGateDisabled() const;
    // The value the amp receives for one parameter.
    float noiseGateValue(const QString &effectDspId, qsizetype index, float value) const
    {
        return noiseGateValue(isNoiseGateDisabled(), effectDspId, index, value);
    }
    static float noiseGateValue(
        bool noiseGateDisabled, const QString &effectDspId, qsizetype index, float value);

    // The tone as the amp receives it.
    ZozavTonePayload preparePayloadForSend(const ZozavTonePayload &payload) const override;
    // Remembers the noise gate's values of an outgoing tone, by index (or
    // forgets them when it has no noise gate).  The tone is not changed.
    void applyNoiseGateOption(const ZozavTonePayload &payload);
    // The values remembered by applyNoiseGateOption; nothing when none are.
    std::optional<QList<float>> savedNoiseGateParams() const;

private:
    QSettings &m_settings;
};
