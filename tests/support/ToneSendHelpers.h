// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Tones and references for tests that send tones to simulated amps, and the
// comparisons those tests make between a tone, the amp and the live model.

#include "AmpToneModel.h"
#include "EffectInfo.h"
#include "ToneReference.h"
#include "ZozavTonePayload.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtTest>

namespace ToneSendHelpers {

// The three amp models a test runs against, one data row each.
inline void addModelRows()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("Zozav 2") << QStringLiteral("Zozav 2");
    QTest::newRow("Zozav GO") << QStringLiteral("Zozav GO");
    QTest::newRow("Zozav 40") << QStringLiteral("Zozav 40");
}

// `base` under another name, with every value set to `value` and the third
// effect switched over: the same effects in the same places, all else new.
inline ZozavTonePayload variantTone(const ZozavTonePayload &base, const QString &name, float value)
{
    ZozavTonePayload tone = base;
    tone.meta.name = name;
    tone.meta.id = name.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
    for (ZozavTonePayload::Effect &effect : tone.sigpath) {
        for (ZozavTonePayload::Param &param : effect.params)
            param.value = value;
    }
    if (tone.sigpath.size() > 2)
        tone.sigpath[2].active = !tone.sigpath[2].active;
    return tone;
}

// A ToneShare tone with a creator and a picture of its own.
inline ToneReference cloudReference(
    const ZozavTonePayload &payload, const QString &creator = QStringLiteral("Ada"))
{
    ToneReference reference;
    reference.id = QStringLiteral("cloud-") + payload.meta.id;
    reference.name = payload.meta.name + QStringLiteral(" (shared)");
    reference.payload = payload;
    reference.image = ToneImage::url(
        QStringLiteral("https://images.example/%1.png").arg(payload.meta.id), AmpGainCategory::Crunch);
    reference.creatorName = creator;
    reference.cloudToneId = payload.meta.id;
    return reference;
}

// A saved tone: an id of its own, no creator.
inline ToneReference savedReference(const ZozavTonePayload &payload)
{
    ToneReference reference;
    const QUuid id = QUuid::createUuid();
    reference.id = QStringLiteral("local-") + id.toString(QUuid::WithoutBraces).toUpper();
    reference.name = payload.meta.name;
    reference.payload = payload;
    reference.image = ToneImage::category(AmpGainCategory::HighGain);
    reference.userToneId = id;
    return reference;
}

inline QStringList canonicalIds(const ZozavTonePayload &tone)
{
    QStringList ids;
    for (const auto &effect : tone.sigpath)
        ids.append(EffectInfo::canonicalDspId(effect.dspId));
    return ids;
}

inline QStringList canonicalIds(const QList<AmpToneModel::EffectSlot> &chain)
{
    QStringList ids;
    for (const auto &slot : chain)
        ids.append(slot.canonicalDspId());
    return ids;
}

// The values of an effect by ascending index.
inline QList<float> valuesOf(const ZozavTonePayload::Effect &effect)
{
    QList<ZozavTonePayload::Param> params = effect.params;
    std::stable_sort(
        params.begin(), params.end(), [](const auto &a, const auto &b) { return a.index < b.index; });
    QList<float> values;
    for (const auto &param : params)
        values.append(param.value);
    return values;
}

// Whether the chain holds exactly the tone's effects, switches and values.
inline bool chainHoldsTone(const QList<AmpToneModel::EffectSlot> &chain, const ZozavTonePayload &tone)
{
    if (chain.size() != tone.sigpath.size())
        return false;
    for (qsizetype i = 0; i < chain.size(); ++i) {
        const ZozavTonePayload::Effect &effect = tone.sigpath.at(i);
        if (chain.at(i).canonicalDspId() != EffectInfo::canonicalDspId(effect.dspId)
            || chain.at(i).active != effect.active || chain.at(i).params != valuesOf(effect))
            return false;
    }
    return true;
}

// Whether two tones hold the same effects, switches and values.
inline bool sameChain(const ZozavTonePayload &a, const ZozavTonePayload &b)
{
    if (a.sigpath.size() != b.sigpath.size())
        return false;
    for (qsizetype i = 0; i < a.sigpath.size(); ++i) {
        if (EffectInfo::canonicalDspId(a.sigpath.at(i).dspId)
                != EffectInfo::canonicalDspId(b.sigpath.at(i).dspId)
            || a.sigpath.at(i).active != b.sigpath.at(i).active
            || valuesOf(a.sigpath.at(i)) != valuesOf(b.sigpath.at(i)))
            return false;
    }
    return true;
}

} // namespace ToneSendHelpers
