// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The value rows of an effect slot card, one per parameter shown: a switch
// for a two-position parameter, else a slider with its value in percent.
// The card works out every row; this list tells QML which rows changed,
// row by row, and adds or drops rows at the end when the count changes.
class EffectParameterList : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    enum Role {
        NameRole = Qt::UserRole + 1, // the parameter's name, also Qt::DisplayRole
        IsSwitchRole, // a switch row (else a slider row)
        SwitchOnRole, // a switch row's position
        SwitchLabelRole, // the label of that position ("On", "HP")
        ValueRole, // the slider's value as shown
        MaximumRole, // the slider's upper end (1.0, or 1.2)
        ValueTextRole, // "80%"
        EnabledRole, // the control takes input
        OpacityRole, // 1, or 0.5 for a control that takes no input
    };
    Q_ENUM(Role)

    struct Row
    {
        QString name;
        bool isSwitch = false;
        bool switchOn = false;
        QString switchLabel;
        double value = 0;
        double maximum = 1.0;
        QString valueText;
        bool enabled = true;
        friend bool operator==(const Row &, const Row &) = default;
    };

    explicit EffectParameterList(QObject *parent = nullptr);

    // Fusion draws a disabled control hardly differently from an enabled
    // one: disabled rows are faded as a whole.
    static double disabledOpacity(bool enabled) { return enabled ? 1.0 : 0.5; }

    const QList<Row> &rows() const { return m_rows; }
    void setRows(const QList<Row> &rows);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<Row> m_rows;
};
