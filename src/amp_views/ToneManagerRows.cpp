// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneManagerRows.h"

#include "DisplayText.h"
#include "UserToneListModel.h"

// The source's ToneIdRole text is parsed back into a QUuid; a row outside 0 to rowCount() - 1
// gives a null id.
QUuid ToneManagerRows::idAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    return QUuid::fromString(index(row, 0).data(UserToneListModel::ToneIdRole).toString());
}

// Scans every row through idAt, so the cost grows with the list; -1 when no row carries the id.
int ToneManagerRows::rowOf(const QUuid &id) const
{
    for (int row = 0; row < rowCount(); ++row) {
        if (idAt(row) == id)
            return row;
    }
    return -1;
}

// The old and the new id are both signalled, so one row stops showing the rename and the other
// starts: going from A to B touches {A, B}, ending a rename of A touches only A.
void ToneManagerRows::setRenaming(const std::optional<QUuid> &id)
{
    if (id == m_renaming)
        return;
    QSet<QUuid> touched;
    if (m_renaming)
        touched.insert(*m_renaming);
    if (id)
        touched.insert(*id);
    m_renaming = id;
    changeRows(touched, RenamingRole);
}

void ToneManagerRows::setSelected(const QSet<QUuid> &ids)
{
    if (ids == m_selected)
        return;
    // Only rows whose selection flips are signalled: going from {A, B} to {B, C} touches {A, C}.
    const QSet<QUuid> touched = (ids - m_selected) + (m_selected - ids);
    // Stored before signalling, so a view that reads again at dataChanged sees the new state.
    m_selected = ids;
    changeRows(touched, SelectedRole);
}

// Ids without a row are skipped; each remaining row gets one dataChanged naming only `role`.
void ToneManagerRows::changeRows(const QSet<QUuid> &ids, int role)
{
    for (const QUuid &id : ids) {
        const int row = rowOf(id);
        if (row >= 0)
            emit dataChanged(index(row, 0), index(row, 0), { role });
    }
}

QVariant ToneManagerRows::data(const QModelIndex &index, int role) const
{
    if (role == RenamingRole || role == SelectedRole) {
        if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
            return {};
        const QUuid id = idAt(index.row());
        // With nothing being renamed the optional compares unequal to every id, so every row reads
        // false.
        return role == RenamingRole ? m_renaming == id : m_selected.contains(id);
    }
    if (role == Qt::DisplayRole || role == UserToneListModel::NameRole) {
        const QVariant name = QIdentityProxyModel::data(index, role);
        // An invalid value passes through unwrapped, so a missing name stays missing rather than
        // becoming an isolated empty string.
        return name.isValid() ? QVariant(DisplayText::isolated(name.toString())) : name;
    }
    return QIdentityProxyModel::data(index, role);
}

QHash<int, QByteArray> ToneManagerRows::roleNames() const
{
    // The source's names are kept and the two state roles are added beside them.
    QHash<int, QByteArray> names = QIdentityProxyModel::roleNames();
    names.insert(RenamingRole, "renaming");
    names.insert(SelectedRole, "selected");
    return names;
}
