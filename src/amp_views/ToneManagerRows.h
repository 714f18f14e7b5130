// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QIdentityProxyModel>
#include <QSet>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The saved-tones manager's rows: the tones it was given, each also telling
// whether it is the one being renamed and whether it is selected, its name
// as DisplayText::isolated shows it.  Rows are
// told by record id, so they stay right while the list beneath changes.
class ToneManagerRows : public QIdentityProxyModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        RenamingRole = Qt::UserRole + 100,
        SelectedRole,
    };
    Q_ENUM(Role)

    using QIdentityProxyModel::QIdentityProxyModel;

    // The record id of a row (the source's "toneId"), or a null id.
    QUuid idAt(int row) const;
    int rowOf(const QUuid &id) const;

    void setRenaming(const std::optional<QUuid> &id);
    void setSelected(const QSet<QUuid> &ids);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void changeRows(const QSet<QUuid> &ids, int role);

    std::optional<QUuid> m_renaming;
    QSet<QUuid> m_selected;
};
