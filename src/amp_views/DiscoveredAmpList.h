// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavDevice.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The amps found by the scan, one row each in order of first discovery, as
// the scanning face lists them.  The manager's list only grows during a scan
// and empties when a new one starts: rows are appended, and anything else
// starts the list afresh.
class DiscoveredAmpList : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the amp's name as it advertises it, also Qt::DisplayRole
        SignalTextRole, // "RSSI: -67 dBm"
        IdentifierRole, // the platform's identifier of the amp
    };
    Q_ENUM(Role)

    explicit DiscoveredAmpList(QObject *parent = nullptr);

    const QList<ZozavDevice> &devices() const { return m_devices; }
    void setDevices(const QList<ZozavDevice> &devices);
    // The device of a row, if there is one.
    std::optional<ZozavDevice> device(int row) const;

    // "RSSI: " and the signal strength as a signed integer, then " dBm".
    static QString signalText(int rssi);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<ZozavDevice> m_devices;
};
