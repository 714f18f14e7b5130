// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpToneModel.h"

#include "AmpGainCategory.h"
#include "EffectInfo.h"

#include <QUuid>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The value a parameter takes when a chain arrives with a non-finite value
// and nothing is held for it: the middle of the range, as the tone parser
// uses for values it cannot take.
constexpr float neutralParameterValue = 0.5f;

} // namespace

// Emits hasUnsavedChangesChanged once, at the end of a public operation,
// when the derived value differs from the one last reported.
class AmpToneModel::UnsavedChangesWatch
{
public:
    // Created as the first local of an operation, before any change, so its destructor runs last:
    // hasUnsavedChangesChanged comes once, after every field signal of that operation.
    explicit UnsavedChangesWatch(AmpToneModel *model)
        : m_model(model)
    {
    }
    ~UnsavedChangesWatch()
    {
        // Recomputed from the fields rather than tracked per edit, so edits that end where they
        // began emit nothing.
        const bool now = m_model->hasUnsavedChanges();
        if (now != m_model->m_reportedUnsavedChanges) {
            m_model->m_reportedUnsavedChanges = now;
            emit m_model->hasUnsavedChangesChanged();
        }
    }
    // Not copyable: a copy would run the comparison, and possibly emit, twice.
    UnsavedChangesWatch(const UnsavedChangesWatch &) = delete;
    UnsavedChangesWatch &operator=(const UnsavedChangesWatch &) = delete;

private:
    AmpToneModel *m_model;
};

QString AmpToneEffectSlot::canonicalDspId() const
{
    return EffectInfo::canonicalDspId(dspId, wireDspId);
}

bool AmpToneEffectSlot::matches(const QString &id) const
{
    // Checked in this order with short-circuiting, so the catalogue lookup for the canonical form
    // runs only when dspId and the wire identifier both miss.
    return id == dspId || (wireDspId && id == *wireDspId) || id == canonicalDspId();
}

AmpToneModel::AmpToneModel(QObject *parent)
    : QObject(parent)
{
}

void AmpToneModel::setEffectSlots(const QList<EffectSlot> &chain)
{
    UnsavedChangesWatch watch(this);
    assignSlots(chain);
}

void AmpToneModel::setIsToneLoaded(bool loaded)
{
    // No watch here: isToneLoaded takes no part in hasUnsavedChanges, so changing it cannot change
    // that value.
    assignIsToneLoaded(loaded);
}

void AmpToneModel::setToneName(const QString &name)
{
    UnsavedChangesWatch watch(this);
    assignToneName(name);
}

void AmpToneModel::setBaselineSlots(const QList<EffectSlot> &chain)
{
    UnsavedChangesWatch watch(this);
    assignBaselineSlots(chain);
}

void AmpToneModel::setBaselineToneName(const QString &name)
{
    UnsavedChangesWatch watch(this);
    assignBaselineToneName(name);
}

std::optional<AmpToneModel::EffectSlot> AmpToneModel::slotAt(qsizetype index) const
{
    if (index < 0 || index >= m_slots.size())
        return std::nullopt;
    return m_slots.at(index);
}

std::optional<qsizetype> AmpToneModel::indexOfSlot(const QString &id) const
{
    // First match wins: when two slots match one identifier, setParameter, setActive and both
    // swaps only ever touch the earlier one.
    for (qsizetype i = 0; i < m_slots.size(); ++i) {
        if (m_slots.at(i).matches(id))
            return i;
    }
    return std::nullopt;
}

void AmpToneModel::load(const QString &name, const QList<EffectSlot> &chain, bool captureAsBaseline)
{
    UnsavedChangesWatch watch(this);

    // A value that is not a number never enters the model.
    QList<EffectSlot> incoming = chain;
    // Sanitising runs on a copy before merge or replace. Held slot 0 "Plexi" with [0.3, 0.7] and
    // incoming slot 0 "Plexi" with [NaN, 0.9, inf] give [0.3, 0.9, 0.5], since index 2 has no held
    // value.
    for (qsizetype i = 0; i < incoming.size(); ++i) {
        EffectSlot &slot = incoming[i];
        // A held value is used only when the same position holds the same dspId; otherwise every
        // non-finite value becomes 0.5.
        const EffectSlot *held
            = (i < m_slots.size() && m_slots.at(i).dspId == slot.dspId) ? &m_slots.at(i) : nullptr;
        for (qsizetype p = 0; p < slot.params.size(); ++p) {
            if (std::isfinite(slot.params.at(p)))
                continue;
            slot.params[p] = (held && p < held->params.size()) ? held->params.at(p) : neutralParameterValue;
        }
    }

    // The name is taken on both paths below, merge or replace.
    assignToneName(name);

    // An empty model, as after reset(), always takes the chain whole, even without capture.
    if (!captureAsBaseline && !m_slots.isEmpty()) {
        QList<EffectSlot> merged;
        merged.reserve(incoming.size());
        for (qsizetype i = 0; i < incoming.size(); ++i) {
            const EffectSlot &fresh = incoming.at(i);
            if (i < m_slots.size() && m_slots.at(i).dspId == fresh.dspId) {
                const EffectSlot &current = m_slots.at(i);
                // Identifiers come from the incoming chain, but the on/off state and parameters
                // held here stay, so an incoming change to either at a matching position is
                // dropped.
                merged.append(EffectSlot { fresh.dspId, fresh.wireDspId, current.active, current.params });
            } else {
                // A different effect at this position, or a position past the held chain, is taken
                // as it arrived, sanitised.
                merged.append(fresh);
            }
        }
        assignSlots(merged);
        // This path leaves isToneLoaded and the baseline untouched.
        return;
    }

    assignSlots(incoming);
    assignIsToneLoaded(true);
    if (captureAsBaseline) {
        assignBaselineToneName(name);
        // Captured from m_slots after assignment, so the baseline equals the stored sanitised
        // chain and hasUnsavedChanges reads false right after.
        assignBaselineSlots(m_slots);
    }
}

void AmpToneModel::setParameter(const QString &dspId, qsizetype index, float value)
{
    // Rejected before the lookup, so a NaN or infinity never reaches a slot.
    if (!std::isfinite(value))
        return;
    const auto position = indexOfSlot(dspId);
    if (!position)
        return;
    const EffectSlot &slot = m_slots.at(*position);
    // Float comparison: 0 and -0 count as equal, so that change is dropped.
    if (index < 0 || index >= slot.params.size() || slot.params.at(index) == value)
        return;
    // Created only past every early return, once a change is certain.
    UnsavedChangesWatch watch(this);
    m_slots[*position].params[index] = value;
    emit effectSlotsChanged();
}

void AmpToneModel::setActive(const QString &dspId, bool active)
{
    const auto position = indexOfSlot(dspId);
    if (!position || m_slots.at(*position).active == active)
        return;
    UnsavedChangesWatch watch(this);
    m_slots[*position].active = active;
    emit effectSlotsChanged();
}

void AmpToneModel::replaceEffect(const QString &oldDspId, const QString &newDspId, const QList<float> &params)
{
    const auto position = indexOfSlot(oldDspId);
    if (!position)
        return;
    // Built on a copy and compared with the stored slot, so a swap to the same identifier and
    // parameters emits nothing; active carries over from the copy.
    EffectSlot slot = m_slots.at(*position);
    slot.dspId = newDspId;
    // Cleared because an effect chosen in the application has no amp-reported form.
    slot.wireDspId.reset();
    slot.params = params;
    if (slot == m_slots.at(*position))
        return;
    UnsavedChangesWatch watch(this);
    m_slots[*position] = slot;
    emit effectSlotsChanged();
}

void AmpToneModel::applyAmpEffectChange(const QString &oldDspId, const QString &newDspId)
{
    const auto position = indexOfSlot(oldDspId);
    if (!position)
        return;
    // The new identifier is passed as both arguments; unlike replaceEffect, parameters and on/off
    // state stay.
    const QString canonical = EffectInfo::canonicalDspId(newDspId, newDspId);
    EffectSlot slot = m_slots.at(*position);
    slot.dspId = canonical;
    // Keeping the received identifier as wireDspId lets matches() still find the slot by it.
    slot.wireDspId = canonical != newDspId ? std::optional<QString>(newDspId) : std::nullopt;
    if (slot == m_slots.at(*position))
        return;
    UnsavedChangesWatch watch(this);
    m_slots[*position] = slot;
    emit effectSlotsChanged();
}

bool AmpToneModel::hasUnsavedChanges() const
{
    // An empty baseline counts as none, so a baseline that is an empty chain never reports unsaved
    // changes.
    if (m_baselineSlots.isEmpty())
        return false;
    if (m_toneName != m_baselineToneName)
        return true;
    return m_slots != m_baselineSlots;
}

void AmpToneModel::commitBaseline(const std::optional<QString> &name)
{
    UnsavedChangesWatch watch(this);
    // With a name, the current name is replaced too, so name and baseline name agree afterwards.
    const QString committed = name.value_or(m_toneName);
    assignToneName(committed);
    assignBaselineToneName(committed);
    assignBaselineSlots(m_slots);
    // Committing an empty chain marks no tone loaded.
    assignIsToneLoaded(!m_slots.isEmpty());
}

void AmpToneModel::revertToBaseline()
{
    if (m_baselineSlots.isEmpty())
        return;
    UnsavedChangesWatch watch(this);
    assignToneName(m_baselineToneName);
    // isToneLoaded is left as it is.
    assignSlots(m_baselineSlots);
}

std::optional<ZozavTonePayload> AmpToneModel::undoPayload() const
{
    if (m_baselineSlots.isEmpty())
        return std::nullopt;
    // An empty baseline name is sent as "Current Tone", under a fixed id.
    const QString name = m_baselineToneName.isEmpty() ? u"Current Tone"_s : m_baselineToneName;
    return makePayload(m_baselineSlots, name, u"current-tone-undo"_s);
}

ZozavTonePayload AmpToneModel::snapshotPayload(const std::optional<QString> &name) const
{
    // A fresh id on every call, so two snapshots of one chain never share an id.
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    return makePayload(m_slots, name.value_or(m_toneName), id);
}

ZozavTonePayload AmpToneModel::makePayload(
    const QList<EffectSlot> &chain, const QString &name, const QString &id)
{
    ZozavTonePayload payload;
    // Fixed tempo for every payload built here.
    payload.bpm = 120.0f;
    payload.sigpath.reserve(chain.size());
    for (const EffectSlot &slot : chain) {
        ZozavTonePayload::Effect effect;
        effect.active = slot.active;
        // The canonical identifier is sent, never the wire alias.
        effect.dspId = slot.canonicalDspId();
        effect.params.reserve(slot.params.size());
        for (qsizetype i = 0; i < slot.params.size(); ++i)
            effect.params.append(ZozavTonePayload::Param { i, slot.params.at(i) });
        payload.sigpath.append(effect);
    }
    payload.meta.name = name;
    payload.meta.icon = QString();
    payload.meta.description = QString();
    // "0" is the text CloudTone::normalizedPayload treats as no version.
    payload.meta.version = u"0"_s;
    payload.meta.id = id;
    return payload;
}

const AmpToneModel::EffectSlot *AmpToneModel::firstAmpSlot() const
{
    for (const EffectSlot &slot : m_slots) {
        // A chain with two amps reports only the first.
        if (EffectInfo::categoryForDspId(slot.dspId) == EffectCategory(EffectCategory::Amp))
            return &slot;
    }
    return nullptr;
}

std::optional<ToneImage> AmpToneModel::ampImage() const
{
    const EffectSlot *amp = firstAmpSlot();
    if (!amp)
        return std::nullopt;
    // Looked up by the stored dspId, not its canonical form; an identifier missing from the gain
    // lists gives no image.
    const auto category = AmpGainCategory::categoryForAmpId(amp->dspId);
    if (!category)
        return std::nullopt;
    return ToneImage::category(*category);
}

std::optional<AmpToneModel::AmpInfo> AmpToneModel::ampInfo() const
{
    const EffectSlot *amp = firstAmpSlot();
    if (!amp)
        return std::nullopt;
    const EffectInfo *info = EffectInfo::lookup(amp->dspId);
    const auto category = AmpGainCategory::categoryForAmpId(amp->dspId);
    // Falls back field by field: the raw dspId when the catalogue has no entry, the
    // unknown-category symbol when the gain lists have none.
    return AmpInfo { info ? info->name : amp->dspId,
        category ? category->systemImage() : AmpGainCategory::unknownSystemImage() };
}

void AmpToneModel::reset()
{
    // Under one watch, hasUnsavedChangesChanged fires at most once, after all five fields are
    // cleared.
    UnsavedChangesWatch watch(this);
    assignIsToneLoaded(false);
    assignSlots({});
    assignToneName(QString());
    assignBaselineSlots({});
    assignBaselineToneName(QString());
}

void AmpToneModel::assignSlots(const QList<EffectSlot> &chain)
{
    // Each assign helper compares first, so an equal value emits nothing; the setters, load and
    // reset rely on this to stay quiet on repeats.
    if (m_slots == chain)
        return;
    m_slots = chain;
    emit effectSlotsChanged();
}

void AmpToneModel::assignIsToneLoaded(bool loaded)
{
    if (m_isToneLoaded == loaded)
        return;
    m_isToneLoaded = loaded;
    emit isToneLoadedChanged();
}

void AmpToneModel::assignToneName(const QString &name)
{
    if (m_toneName == name)
        return;
    m_toneName = name;
    emit toneNameChanged();
}

void AmpToneModel::assignBaselineSlots(const QList<EffectSlot> &chain)
{
    if (m_baselineSlots == chain)
        return;
    m_baselineSlots = chain;
    emit baselineSlotsChanged();
}

void AmpToneModel::assignBaselineToneName(const QString &name)
{
    if (m_baselineToneName == name)
        return;
    m_baselineToneName = name;
    emit baselineToneNameChanged();
}
