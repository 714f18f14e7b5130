#include "AmpHeldTone.h"

#include "EffectInfo.h"
#include "ZozavMessageCursor.h"
#include "ZozavMessageEncoder.h"
#include "ZozavToneParser.h"
#include "ZozavValueWriters.h"

#include <cmath>

namespace {

constexpr int effectsPerTone = 7;
const QString paddingEffect = QStringLiteral("bias.noisegate");

// Whether the tone reader takes the value as it stands (it shows anything
// else as a neutral value).
bool isReadable(const QString &dspId, qsizetype index, float value)
{
    return std::isfinite(value) && value >= 0.0f
        && value <= ZozavToneParser::parameterLimit(dspId, int(index));
}

QString valueText(const std::optional<float> &value)
{
    return value ? QString::number(double(*value)) : QStringLiteral("unreadable");
}

} // namespace

AmpHeldTone AmpHeldTone::written(const ZozavTonePayload &payload)
{
    AmpHeldTone tone;
    tone.m_name = zozavSanitizedText(zozavTruncateUtf8(payload.meta.name.toUtf8(), zozavStr8Max));
    const ZozavTonePayload mapped = ZozavMessageEncoder::mapPayloadDspIds(payload);
    for (int slot = 0; slot < effectsPerTone; ++slot) {
        const ZozavTonePayload::Effect effect = slot < mapped.sigpath.size()
            ? mapped.sigpath.at(slot)
            : ZozavTonePayload::Effect { false, paddingEffect, {} };
        Effect held;
        held.canonicalDspId = EffectInfo::canonicalDspId(effect.dspId);
        held.active = effect.active;
        if (const auto dense = ZozavMessageEncoder::denseParams(effect.dspId, effect.params)) {
            for (const ZozavTonePayload::Param &param : *dense) {
                held.values.append(isReadable(effect.dspId, param.index, param.value)
                        ? std::optional<float>(param.value)
                        : std::nullopt);
            }
        }
        tone.m_effects.append(held);
    }
    return tone;
}

AmpHeldTone AmpHeldTone::read(const QString &name, const QList<AmpToneModel::EffectSlot> &chain)
{
    AmpHeldTone tone;
    tone.m_name = zozavSanitizedText(name.toUtf8());
    for (const AmpToneModel::EffectSlot &slot : chain) {
        Effect held;
        held.canonicalDspId = slot.canonicalDspId();
        held.active = slot.active;
        for (const float value : slot.params)
            held.values.append(value);
        tone.m_effects.append(held);
    }
    return tone;
}

std::optional<QString> AmpHeldTone::differenceFrom(const AmpHeldTone &other) const
{
    if (m_name != other.m_name)
        return QStringLiteral("name \"%1\", not \"%2\"").arg(other.m_name, m_name);
    if (m_effects.size() != other.m_effects.size())
        return QStringLiteral("%1 effects, not %2").arg(other.m_effects.size()).arg(m_effects.size());
    for (qsizetype i = 0; i < m_effects.size(); ++i) {
        const Effect &mine = m_effects.at(i);
        const Effect &theirs = other.m_effects.at(i);
        if (mine.canonicalDspId != theirs.canonicalDspId)
            return QStringLiteral("effect %1: %2, not %3")
                .arg(i)
                .arg(theirs.canonicalDspId, mine.canonicalDspId);
        if (mine.active != theirs.active)
            return QStringLiteral("effect %1 (%2) switched %3")
                .arg(i)
                .arg(mine.canonicalDspId, theirs.active ? QStringLiteral("on") : QStringLiteral("off"));
        if (mine.values.size() != theirs.values.size())
            return QStringLiteral("effect %1 (%2): %3 parameters, not %4")
                .arg(i)
                .arg(mine.canonicalDspId)
                .arg(theirs.values.size())
                .arg(mine.values.size());
        for (qsizetype p = 0; p < mine.values.size(); ++p) {
            const std::optional<float> &a = mine.values.at(p);
            const std::optional<float> &b = theirs.values.at(p);
            if (a && b && *a != *b)
                return QStringLiteral("effect %1 (%2) parameter %3: %4, not %5")
                    .arg(i)
                    .arg(mine.canonicalDspId)
                    .arg(p)
                    .arg(valueText(b), valueText(a));
        }
    }
    return std::nullopt;
}
