// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "EffectCategory.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// One effect the amp understands: its identifier, display name, chain
// position and the display names of its parameters (in parameter-index order;
// the list's length is the effect's parameter count).
struct EffectInfo
{
    QString dspId;
    QString name;
    EffectCategory category;
    QStringList params;

    friend bool operator==(const EffectInfo &, const EffectInfo &) = default;

    // The catalogue entry for exactly this identifier (case-sensitive, no
    // alias applied), or null.  The entry lives as long as the process.
    static const EffectInfo *lookup(const QString &dspId);
    // The category of the exact-match entry.
    static std::optional<EffectCategory> categoryForDspId(const QString &dspId);
    // Every entry of one category, in catalogue order.
    static QList<EffectInfo> effects(EffectCategory category);

    // Labels of a parameter drawn as a two-position switch: first the lower
    // position (values below 0.5), then the upper one.
    static std::optional<std::pair<QString, QString>> switchLabels(const QString &dspId, int index);
    // True for the delay parameters whose stored value is shown inverted.
    static bool isDelayToggleParameter(const QString &dspId, int index);

    // The identifier the rest of the system uses for a slot: an aliased wire
    // identifier wins, then an aliased dspId, else dspId unchanged.  A wire
    // identifier that is no alias is never returned.
    static QString canonicalDspId(
        const QString &dspId, const std::optional<QString> &wireDspId = std::nullopt);
};

// All 68 effects, grouped by category in slot order.
const QList<EffectInfo> &effectCatalogue();
// The catalogue keyed by dspId.
const QHash<QString, EffectInfo> &effectCatalogueByDspId();
// Identifiers the amp may report -> the catalogue identifier used instead.
const QHash<QString, QString> &effectIdAliases();
