// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavNoiseGate.h"

#include "AppSettings.h"

#include <QSettings>
#include <QVariant>

#include <algorithm>

const QString &ZozavNoiseGate::noiseGateId()
{
    // Built once on the first call and returned by reference, so every comparison against the
    // gate's id uses the same string.
    static const QString id = QStringLiteral("bias.noisegate");
    return id;
}

ZozavNoiseGate::ZozavNoiseGate(QSettings &settings)
    : m_settings(settings)
{
}

bool ZozavNoiseGate::isNoiseGateDisabled() const
{
    // Read from the settings on every call and never cached, so a change made in the settings
    // window applies from the next send.
    return AppSettings::disableNoiseGate(m_settings);
}

float ZozavNoiseGate::noiseGateValue(
    bool noiseGateDisabled, const QString &effectDspId, qsizetype index, float value)
{
    // Only parameters 0 and 1 of the effect with the gate's id are zeroed: index 2 of the gate, or
    // index 0 of any other effect, passes through unchanged.
    if (noiseGateDisabled && effectDspId == noiseGateId() && (index == 0 || index == 1))
        return 0.0f;
    return value;
}

ZozavTonePayload ZozavNoiseGate::preparePayloadForSend(const ZozavTonePayload &payload) const
{
    if (!isNoiseGateDisabled())
        return payload;
    // The copy is what changes, so the caller's payload keeps the values the application holds;
    // every effect carrying the gate's id is treated, not just the first.
    ZozavTonePayload prepared = payload;
    for (ZozavTonePayload::Effect &effect : prepared.sigpath) {
        if (effect.dspId != noiseGateId())
            continue;
        for (ZozavTonePayload::Param &param : effect.params) {
            if (param.index == 0 || param.index == 1)
                param.value = 0.0f;
        }
    }
    return prepared;
}

void ZozavNoiseGate::applyNoiseGateOption(const ZozavTonePayload &payload)
{
    const QString key = QLatin1String(AppSettings::disableNoiseGateSavedParamsKey);
    // Only the first gate in the signal path is remembered.
    const auto gate = std::find_if(payload.sigpath.cbegin(), payload.sigpath.cend(),
        [](const ZozavTonePayload::Effect &effect) { return effect.dspId == noiseGateId(); });
    if (gate == payload.sigpath.cend()) {
        // With no gate, the saved values are dropped, and savedNoiseGateParams() then returns
        // nothing.
        m_settings.remove(key);
        return;
    }
    QList<ZozavTonePayload::Param> params = gate->params;
    // Only values are stored, so list position stands for index order: indexes 2, 0, 1 store their
    // values in the order 0, 1, 2, and stable_sort keeps repeated indexes in payload order.
    std::stable_sort(
        params.begin(), params.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    QVariantList values;
    for (const ZozavTonePayload::Param &param : std::as_const(params))
        values.append(double(param.value));
    m_settings.setValue(key, values);
}

std::optional<QList<float>> ZozavNoiseGate::savedNoiseGateParams() const
{
    const QVariant stored = m_settings.value(QLatin1String(AppSettings::disableNoiseGateSavedParamsKey));
    if (!stored.isValid())
        return std::nullopt;
    // The settings file keeps numbers as text, and a list of one as a
    // single value.
    const QVariantList elements = stored.canConvert<QVariantList>() && stored.typeId() != QMetaType::QString
        ? stored.toList()
        : QVariantList { stored };
    QList<float> values;
    for (const QVariant &element : elements) {
        bool isNumber = false;
        // An element that does not parse as a number is skipped: ["0.5", "x", "1"] gives [0.5, 1].
        const double value = element.toDouble(&isNumber);
        if (isNumber)
            values.append(float(value));
    }
    // A list with no number in it counts as nothing saved.
    if (values.isEmpty())
        return std::nullopt;
    return values;
}
