// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpGainCategory.h"

#include <QStringList>

QString AmpGainCategory::rawValue() const
{
    switch (m_value) {
    case Clean:
        return QStringLiteral("clean");
    case Crunch:
        return QStringLiteral("crunch");
    case HighGain:
        return QStringLiteral("highGain");
    case Acoustic:
        return QStringLiteral("acoustic");
    case Bass:
        return QStringLiteral("bass");
    }
    // Reached only for a value outside the five enumerators; it yields an empty text, so
    // fromRawValue on an empty text finds nothing.
    return {};
}

QString AmpGainCategory::displayName() const
{
    switch (m_value) {
    case Clean:
        return QStringLiteral("Clean");
    case Crunch:
        return QStringLiteral("Crunch");
    case HighGain:
        return QStringLiteral("High Gain");
    case Acoustic:
        return QStringLiteral("Acoustic");
    case Bass:
        return QStringLiteral("Bass");
    }
    // The same outside-the-range case gives an empty display name.
    return {};
}

QString AmpGainCategory::systemImage() const
{
    switch (m_value) {
    case Clean:
        return QStringLiteral("waveform");
    case Crunch:
        return QStringLiteral("guitars");
    case HighGain:
        return QStringLiteral("bolt.fill");
    case Acoustic:
        return QStringLiteral("guitars.fill");
    case Bass:
        return QStringLiteral("speaker.wave.3.fill");
    }
    // Outside the range, the value shows the same symbol as an unknown category.
    return unknownSystemImage();
}

std::optional<AmpGainCategory> AmpGainCategory::fromRawValue(const QString &raw)
{
    // Linear scan over the five cases: "highGain" returns HighGain, while "HighGain" or "
    // highGain" return nothing.
    for (const AmpGainCategory category : allCases()) {
        if (category.rawValue() == raw)
            return category;
    }
    return std::nullopt;
}

// The returned reference points into a function-local static, so it stays valid for the rest of
// the program.
const QStringList &AmpGainCategory::ampIds(AmpGainCategory category)
{
    // Built once, thread-safe, read-only afterwards.
    static const std::array<QStringList, 5> lists = {
        QStringList { QStringLiteral("RolandJC120"), QStringLiteral("Twin"), QStringLiteral("ADClean"),
            QStringLiteral("TwoStoneSP50"), QStringLiteral("Deluxe65") },
        QStringList { QStringLiteral("94MatchDCV2"), QStringLiteral("Bassman"), QStringLiteral("AC Boost"),
            QStringLiteral("Checkmate"), QStringLiteral("Plexi"), QStringLiteral("OverDrivenJM45"),
            QStringLiteral("OverDrivenLuxVerb"), QStringLiteral("OrangeAD30"), QStringLiteral("ODS50CN"),
            QStringLiteral("BluesJrTweed"), QStringLiteral("YJM100") },
        QStringList { QStringLiteral("Bogner"), QStringLiteral("AmericanHighGain"), QStringLiteral("SLO100"),
            QStringLiteral("Rectifier"), QStringLiteral("EVH"), QStringLiteral("SwitchAxeLead"),
            QStringLiteral("Invader"), QStringLiteral("BE101"), QStringLiteral("6505Plus") },
        QStringList { QStringLiteral("Acoustic"), QStringLiteral("AcousticAmpV2"),
            QStringLiteral("FatAcousticV2"), QStringLiteral("FlatAcoustic") },
        QStringList { QStringLiteral("GK800"), QStringLiteral("Sunny3000"), QStringLiteral("W600"),
            QStringLiteral("Hammer500") },
    };
    // Indexing relies on the enumerators being 0 to 4 in the order of the five lists above, so the
    // enum, allCases() and this array must change together.
    return lists[std::size_t(Value(category))];
}

const QHash<QString, AmpGainCategory> &AmpGainCategory::categoryByAmpId()
{
    // Built on first use from ampIds(), so the table and the lists cannot disagree; an identifier
    // listed under two categories would map to the later one, since QHash::insert replaces.
    static const QHash<QString, AmpGainCategory> table = [] {
        QHash<QString, AmpGainCategory> result;
        for (const AmpGainCategory category : allCases()) {
            for (const QString &ampId : ampIds(category))
                result.insert(ampId, category);
        }
        return result;
    }();
    return table;
}

std::optional<AmpGainCategory> AmpGainCategory::categoryForAmpId(const QString &ampId)
{
    // Each lookup is one hash probe into the shared table rather than a scan of the lists.
    const auto &table = categoryByAmpId();
    const auto it = table.constFind(ampId);
    if (it == table.constEnd())
        return std::nullopt;
    return it.value();
}

std::optional<AmpGainCategory> AmpGainCategory::categoryForAmpIdList(const QString &ampIdList)
{
    // "Twin,,Plexi" yields the pieces "Twin" and "Plexi" and returns Clean from the first; "Foo,
    // Plexi" returns nothing, because " Plexi" keeps its space.
    const QStringList pieces = ampIdList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString &piece : pieces) {
        if (const auto category = categoryForAmpId(piece))
            return category;
    }
    return std::nullopt;
}

size_t qHash(AmpGainCategory category, size_t seed) noexcept
{
    // Equal categories have equal raw values and so hash equally; the seed is passed on unchanged.
    return qHash(category.rawValue(), seed);
}
