// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ToneImage.h"
#include "ZozavTonePayload.h"

#include <QList>
#include <QObject>
#include <QString>

#include <algorithm>
#include <optional>

// One position of the live chain, known as AmpToneModel::EffectSlot.
// `wireDspId` is the identifier under which the amp reported the effect, kept
// only when it differs from `dspId`.
struct AmpToneEffectSlot
{
    Q_GADGET
    Q_PROPERTY(QString dspId MEMBER dspId)
    Q_PROPERTY(QString wireDspId READ wireDspIdText)
    Q_PROPERTY(bool active MEMBER active)
    Q_PROPERTY(QList<float> params MEMBER params)

public:
    QString dspId;
    std::optional<QString> wireDspId;
    bool active = false;
    QList<float> params;

    // The wire identifier, or an empty text when there is none.
    QString wireDspIdText() const { return wireDspId.value_or(QString()); }
    // The catalogue identifier of this slot (aliases applied).
    QString canonicalDspId() const;
    // True when `id` is this slot's dspId, its wire identifier or its
    // canonical identifier (all compared exactly).
    bool matches(const QString &id) const;

    // Parameters compare numerically, element by element (QList<float>'s own
    // comparison is bitwise, which would tell 0 from -0).
    friend bool operator==(const AmpToneEffectSlot &a, const AmpToneEffectSlot &b)
    {
        return a.dspId == b.dspId && a.wireDspId == b.wireDspId && a.active == b.active
            && std::equal(a.params.cbegin(), a.params.cend(), b.params.cbegin(), b.params.cend());
    }
};

// The live mirror of the chain of effects that the connected amp holds, with
// an undo baseline: the chain and name as they stood at the last baseline
// capture.  Every operation is a synchronous change of its own state or a
// pure computation; the model talks to no amp and no store.  Each of the five
// fields notifies only when an assignment really changes it.  Main thread only.
// The live chain is `effectSlots` (`slots` is a Qt keyword).
class AmpToneModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(
        QList<AmpToneEffectSlot> effectSlots READ effectSlots WRITE setEffectSlots NOTIFY effectSlotsChanged)
    Q_PROPERTY(bool isToneLoaded READ isToneLoaded WRITE setIsToneLoaded NOTIFY isToneLoadedChanged)
    Q_PROPERTY(QString toneName READ toneName WRITE setToneName NOTIFY toneNameChanged)
    Q_PROPERTY(QList<AmpToneEffectSlot> baselineSlots READ baselineSlots WRITE setBaselineSlots NOTIFY
            baselineSlotsChanged)
    Q_PROPERTY(QString baselineToneName READ baselineToneName WRITE setBaselineToneName NOTIFY
            baselineToneNameChanged)
    Q_PROPERTY(bool hasUnsavedChanges READ hasUnsavedChanges NOTIFY hasUnsavedChangesChanged)

public:
    using EffectSlot = AmpToneEffectSlot;

    // The amp of the chain as the views show it: display name and symbol.
    struct AmpInfo
    {
        QString name;
        QString icon;

        friend bool operator==(const AmpInfo &, const AmpInfo &) = default;
    };

    explicit AmpToneModel(QObject *parent = nullptr);

    const QList<EffectSlot> &effectSlots() const { return m_slots; }
    bool isToneLoaded() const { return m_isToneLoaded; }
    const QString &toneName() const { return m_toneName; }
    const QList<EffectSlot> &baselineSlots() const { return m_baselineSlots; }
    const QString &baselineToneName() const { return m_baselineToneName; }

    void setEffectSlots(const QList<EffectSlot> &chain);
    void setIsToneLoaded(bool loaded);
    void setToneName(const QString &name);
    void setBaselineSlots(const QList<EffectSlot> &chain);
    void setBaselineToneName(const QString &name);

    // The slot at a chain position, or nothing outside the list.
    std::optional<EffectSlot> slotAt(qsizetype index) const;
    // The position of the first slot that matches `id` (see
    // EffectSlot::matches), or nothing.
    std::optional<qsizetype> indexOfSlot(const QString &id) const;

    // Loads a chain read from the amp or sent to it.  Without capture, on a
    // model that already holds slots, the new chain is merged position by
    // position: where the effect is the same, the values held here stay.
    // Otherwise the chain replaces the slots, and with capture it also
    // becomes the baseline.  Parameter values that are not finite numbers are
    // never taken: the value held for that slot and index stays (0.5 when
    // there is none).
    void load(const QString &name, const QList<EffectSlot> &chain, bool captureAsBaseline);
    // Changes one parameter of the slot that matches `dspId`; an index
    // outside the slot's parameters, an equal value or a value that is not a
    // finite number changes nothing.
    void setParameter(const QString &dspId, qsizetype index, float value);
    void setActive(const QString &dspId, bool active);
    // An effect swapped in the application: new identifier and parameters,
    // no wire identifier; the on/off state stays.
    void replaceEffect(const QString &oldDspId, const QString &newDspId, const QList<float> &params);
    // An effect swapped on the amp: the canonical form of the new identifier,
    // with the new identifier kept as wire identifier when it is an alias.
    void applyAmpEffectChange(const QString &oldDspId, const QString &newDspId);

    // False without a baseline; else whether the name or the chain differs
    // from the baseline.
    bool hasUnsavedChanges() const;
    // Makes the current chain (under `name`, or the current name) the baseline.
    void commitBaseline(const std::optional<QString> &name = std::nullopt);
    // Brings back the baseline's name and chain; nothing without a baseline.
    void revertToBaseline();
    // The baseline as a tone to send back, or nothing without a baseline.
    std::optional<ZozavTonePayload> undoPayload() const;
    // The current chain as a tone, under a new upper-case UUID.
    ZozavTonePayload snapshotPayload(const std::optional<QString> &name = std::nullopt) const;
    static ZozavTonePayload makePayload(
        const QList<EffectSlot> &chain, const QString &name, const QString &id);

    // The gain-category picture of the chain's first amp, if that amp has one.
    std::optional<ToneImage> ampImage() const;
    // The display name and symbol of the chain's first amp.
    std::optional<AmpInfo> ampInfo() const;

    // Empties the model and its baseline (the end of an amp link).
    void reset();

signals:
    void effectSlotsChanged();
    void isToneLoadedChanged();
    void toneNameChanged();
    void baselineSlotsChanged();
    void baselineToneNameChanged();
    // Emitted when the value of hasUnsavedChanges() has changed.
    void hasUnsavedChangesChanged();

private:
    class UnsavedChangesWatch;

    void assignSlots(const QList<EffectSlot> &chain);
    void assignIsToneLoaded(bool loaded);
    void assignToneName(const QString &name);
    void assignBaselineSlots(const QList<EffectSlot> &chain);
    void assignBaselineToneName(const QString &name);
    const EffectSlot *firstAmpSlot() const;

    QList<EffectSlot> m_slots;
    bool m_isToneLoaded = false;
    QString m_toneName;
    QList<EffectSlot> m_baselineSlots;
    QString m_baselineToneName;
    bool m_reportedUnsavedChanges = false;
};
