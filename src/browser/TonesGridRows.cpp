// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesGridRows.h"

#include <QVariantMap>

TonesGridRows::TonesGridRows(QObject *parent)
    : QAbstractListModel(parent)
{
}

bool TonesGridRows::sameLayout(const QList<Row> &a, const QList<Row> &b)
{
    // Same layout means the same rows of the same kinds holding the same tones at the same
    // indices; selected, first, liked, likes, cursor and busy are left out, so a change to those
    // keeps the layout.
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].cards.size() != b[i].cards.size())
            return false;
        for (qsizetype j = 0; j < a[i].cards.size(); ++j) {
            const Card &x = a[i].cards[j];
            const Card &y = b[i].cards[j];
            if (x.local != y.local || x.toneId != y.toneId || x.index != y.index)
                return false;
        }
    }
    return true;
}

void TonesGridRows::setRows(QList<Row> rows)
{
    if (!sameLayout(m_rows, rows)) {
        // A different layout resets the whole model, so every delegate is rebuilt from the new
        // rows.
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // Here full equality, every field included, picks out the rows that changed; only those
        // are replaced and announced, and only for CardsRole, as their kind cannot differ when the
        // layout is the same.
        if (rows[i] == m_rows[i])
            continue;
        m_rows[i] = rows[i];
        const QModelIndex changed = index(int(i));
        emit dataChanged(changed, changed, { CardsRole });
    }
}

int TonesGridRows::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TonesGridRows::data(const QModelIndex &index, int role) const
{
    // An invalid index or one with a parent gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return int(row.kind);
    case CardsRole: {
        // Builds a new list of maps on each call, one map per card, with keys named after the Card
        // fields.
        QVariantList cards;
        for (const Card &card : row.cards) {
            cards.append(QVariantMap { { QStringLiteral("local"), card.local },
                { QStringLiteral("toneId"), card.toneId }, { QStringLiteral("index"), card.index },
                { QStringLiteral("selected"), card.selected }, { QStringLiteral("first"), card.first },
                { QStringLiteral("liked"), card.liked }, { QStringLiteral("likes"), card.likes },
                { QStringLiteral("cursor"), card.cursor }, { QStringLiteral("busy"), card.busy } });
        }
        return cards;
    }
    default:
        // Any other role, the display role included, has no data.
        return {};
    }
}

QHash<int, QByteArray> TonesGridRows::roleNames() const
{
    // The names QML delegates read the two roles by.
    return { { KindRole, "kind" }, { CardsRole, "cards" } };
}
