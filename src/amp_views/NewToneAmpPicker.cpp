// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NewToneAmpPicker.h"

#include "EffectInfo.h"
#include "ViewEnvironment.h"

#include <QVariantMap>

NewToneAmpPicker::NewToneAmpPicker(QObject *parent)
    : ViewModel(parent)
{
}

QList<NewToneAmpPicker::Row> NewToneAmpPicker::rows()
{
    QList<Row> result;
    // Sections follow allCases order, and rows within a section follow ampIds order.
    for (const AmpGainCategory category : AmpGainCategory::allCases()) {
        const QStringList &ids = AmpGainCategory::ampIds(category);
        for (const QString &id : ids) {
            const EffectInfo *info = EffectInfo::lookup(id);
            if (!info)
                continue;
            // divider is false only for the row whose id is the category's last id.
            result.append({ category, id, info->name, id != ids.last() });
        }
    }
    return result;
}

QVariantList NewToneAmpPicker::sections() const
{
    QVariantList result;
    // Rows are built once and then filtered per category. A category with no known amp still
    // yields a section whose rows list is empty.
    const QList<Row> all = rows();
    for (const AmpGainCategory category : AmpGainCategory::allCases()) {
        QVariantList sectionRows;
        for (const Row &row : all) {
            if (row.category == category) {
                sectionRows.append(QVariantMap {
                    { QStringLiteral("dspId"), row.dspId },
                    { QStringLiteral("name"), row.name },
                    { QStringLiteral("divider"), row.divider },
                });
            }
        }
        // The colour is read from the theme on every call, so re-reading sections after a theme
        // change picks up the new colours.
        const QColor color = environment()->theme().gainCategoryColor(int(AmpGainCategory::Value(category)));
        result.append(QVariantMap {
            { QStringLiteral("title"), category.displayName() },
            { QStringLiteral("symbol"), category.systemImage() },
            { QStringLiteral("color"), color },
            { QStringLiteral("rows"), sectionRows },
        });
    }
    return result;
}

void NewToneAmpPicker::choose(const QString &dspId)
{
    // Once closed, a further tap emits no second selected.
    if (m_closed)
        return;
    // selected comes before close, so the host has the id before dismissed arrives.
    emit selected(dspId);
    close();
}

void NewToneAmpPicker::close()
{
    if (m_closed)
        return;
    // The flag is set before the signals, so handlers see isClosed true and any call back into
    // choose or close returns at once.
    m_closed = true;
    emit closedChanged();
    emit dismissed();
}

void NewToneAmpPicker::appear()
{
    // A theme change re-signals sectionsChanged so that the colours are read again, and the emit
    // just after gives QML the sections as soon as the environment is there.
    connect(&environment()->theme(), &Theme::changed, this, &NewToneAmpPicker::sectionsChanged);
    emit sectionsChanged();
}
