// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SoakToneMaker.h"

#include "EffectInfo.h"
#include "ZozavValueWriters.h"

#include <QUuid>

namespace {

// Characters of one, two, three and four UTF-8 bytes.
const QString nameCharacters = QStringLiteral("abcXYZ 09-_éüßøÅñçΩλЖж中音调吉他ギター🎸🔥🎶");

} // namespace

QString SoakToneMaker::name()
{
    // Mostly short names; one in ten runs past the format's limit, where the
    // writer cuts it at a character boundary.
    const auto characters = nameCharacters.toUcs4();
    const auto appendOne = [&](QString &text) {
        // Draws uniformly over code points, so a four-byte emoji counts as one pick.
        const char32_t code = characters.at(m_random.below(int(characters.size())));
        text.append(QString::fromUcs4(&code, 1));
    };
    QString text;
    if (m_random.chance(0.1)) {
        // Long names grow until their UTF-8 exceeds zozavStr8Max + 16 bytes, which puts them at
        // least 17 bytes past the limit.
        while (text.toUtf8().size() <= zozavStr8Max + 16)
            appendOne(text);
    } else {
        // Short names have 1 to 24 characters.
        for (int count = 1 + m_random.below(24); count > 0; --count)
            appendOne(text);
    }
    return text;
}

QString SoakToneMaker::effectAt(int position)
{
    // position indexes EffectCategory::allCases, so it must be a valid index into that list; the
    // effect is then drawn uniformly within that category.
    const QList<EffectInfo> effects = EffectInfo::effects(EffectCategory::allCases().at(position));
    return effects.at(m_random.below(int(effects.size()))).dspId;
}

float SoakToneMaker::value(const QString &dspId, int index)
{
    // The six-band equalisers' level goes a little past unity.
    const bool equaliserLevel
        = index == 6 && (dspId == QLatin1String("GuitarEQ6") || dspId == QLatin1String("BassEQ6"));
    // Only index 6 of GuitarEQ6 or BassEQ6 draws from [0, 1.2); everything else draws from [0, 1).
    return m_random.between(0.0, equaliserLevel ? 1.2 : 1.0);
}

ZozavTonePayload SoakToneMaker::tone(int number)
{
    ZozavTonePayload tone;
    // The hex draw makes ids with the same number differ between runs with different seeds.
    tone.meta.id = QStringLiteral("soak-%1-%2").arg(number).arg(m_random.next(), 8, 16, QLatin1Char('0'));
    tone.meta.name = name();
    tone.meta.version = QStringLiteral("1");
    tone.meta.description = QStringLiteral("Soak tone %1").arg(number);
    tone.meta.icon = QStringLiteral("guitar");
    if (m_random.chance(0.7))
        tone.bpm = float(60 + m_random.below(141));
    if (m_random.chance(0.5))
        tone.loudness = m_random.between(0.0, 1.0);
    if (m_random.chance(0.5))
        tone.extraGain = m_random.between(0.0, 1.0);
    for (int position = 0; position < 7; ++position) {
        ZozavTonePayload::Effect effect;
        effect.dspId = effectAt(position);
        effect.active = m_random.chance(0.7);
        const EffectInfo *info = EffectInfo::lookup(effect.dspId);
        // An effect missing from the catalogue gets no parameters.
        const int count = info ? int(info->params.size()) : 0;
        for (int index = 0; index < count; ++index)
            effect.params.append({ index, value(effect.dspId, index) });
        tone.sigpath.append(effect);
    }
    return tone;
}

void SoakToneMaker::changeLevel(std::optional<float> &level)
{
    // A set level is dropped with probability 0.3 and otherwise redrawn; an absent level is always
    // set.
    if (level && m_random.chance(0.3))
        level.reset();
    else
        level = m_random.between(0.0, 1.0);
}

ZozavTonePayload SoakToneMaker::variant(const ZozavTonePayload &held, int number)
{
    ZozavTonePayload tone = held;
    bool changed = false;
    // Draws rounds until at least one change is applied.
    while (!changed) {
        if (m_random.chance(0.5)) {
            // The tempo is a whole or half value from 60 to 200.5.
            const float bpm = float(60 + m_random.below(141)) + (m_random.chance(0.5) ? 0.5f : 0.0f);
            // A draw equal to the held tempo is moved up by 1.
            tone.bpm = bpm == held.bpm ? bpm + 1.0f : bpm;
            changed = true;
        }
        if (m_random.chance(0.3)) {
            changeLevel(tone.loudness);
            changed = true;
        }
        if (m_random.chance(0.3)) {
            changeLevel(tone.extraGain);
            changed = true;
        }
        if (m_random.chance(0.3)) {
            tone.meta.description = QStringLiteral("Soak tone %1, edited").arg(number);
            changed = true;
        }
        if (m_random.chance(0.15)) {
            // A new id stands for a shared tone rather than a resend of the saved one.
            tone.meta.id
                = QStringLiteral("shared-%1-%2").arg(number).arg(m_random.next(), 8, 16, QLatin1Char('0'));
            changed = true;
        }
        if (m_random.chance(0.1)) {
            tone.meta.version = QString::number(1 + m_random.below(9));
            changed = true;
        }
        if (m_random.chance(0.1)) {
            tone.meta.icon = m_random.chance(0.5) ? QStringLiteral("icon.png") : QString();
            changed = true;
        }
        if (m_random.chance(0.05)) {
            tone.meta.name = name();
            changed = true;
        }
    }
    return tone;
}

std::optional<ToneReference> SoakToneMaker::reference(const ZozavTonePayload &payload)
{
    // One time in ten, no reference is returned.
    if (m_random.chance(0.1))
        return std::nullopt;
    // The id comes from seeded draws, so the same seed reproduces it.
    const QUuid id(m_random.next(), quint16(m_random.next()), quint16(m_random.next()), 0x80, 0x11,
        quint8(m_random.next()), quint8(m_random.next()), quint8(m_random.next()), quint8(m_random.next()),
        quint8(m_random.next()), quint8(m_random.next()));
    ToneReference reference;
    reference.id = QStringLiteral("local-") + id.toString(QUuid::WithoutBraces).toUpper();
    reference.name = payload.meta.name;
    reference.payload = payload;
    reference.image = ToneImage::category(AmpGainCategory::Clean);
    reference.userToneId = id;
    return reference;
}
