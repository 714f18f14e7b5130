// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DiscoveredAmpList.h"

DiscoveredAmpList::DiscoveredAmpList(QObject *parent)
    : QAbstractListModel(parent)
{
}

// Appends rows when every current device is still first in the new list, in the same order and
// with the same id, name and signal, so QML keeps the delegates it has. Any other difference
// resets the whole model. Example: with 2 rows and 4 new devices whose first two match, rows 2 to
// 3 are inserted.
void DiscoveredAmpList::setDevices(const QList<ZozavDevice> &devices)
{
    // Devices compare by identifier alone; a row also shows name and signal.
    const auto same = [](const ZozavDevice &a, const ZozavDevice &b) {
        return a.id == b.id && a.name == b.name && a.rssi == b.rssi;
    };
    const bool grows = devices.size() >= m_devices.size()
        && std::equal(m_devices.cbegin(), m_devices.cend(), devices.cbegin(), same);
    if (grows) {
        // A list equal to the current one changes nothing and emits nothing, not even
        // countChanged.
        if (devices.size() == m_devices.size())
            return;
        beginInsertRows({}, int(m_devices.size()), int(devices.size()) - 1);
        m_devices = devices;
        endInsertRows();
    } else {
        beginResetModel();
        m_devices = devices;
        endResetModel();
    }
    // Emitted after a reset too, even when the reset leaves the row count as it was.
    emit countChanged();
}

std::optional<ZozavDevice> DiscoveredAmpList::device(int row) const
{
    // A negative or too large row gives nullopt rather than reading past the list.
    if (row < 0 || row >= m_devices.size())
        return std::nullopt;
    return m_devices[row];
}

QString DiscoveredAmpList::signalText(int rssi)
{
    return tr("RSSI: %1 dBm").arg(rssi);
}

int DiscoveredAmpList::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no child rows.
    return parent.isValid() ? 0 : int(m_devices.size());
}

QVariant DiscoveredAmpList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const ZozavDevice &device = m_devices[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return device.name;
    case SignalTextRole:
        return signalText(device.rssi);
    case IdentifierRole:
        return device.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> DiscoveredAmpList::roleNames() const
{
    return {
        { NameRole, "name" },
        { SignalTextRole, "signalText" },
        { IdentifierRole, "identifier" },
    };
}
