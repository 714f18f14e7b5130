// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

class Theme;

// The three rows of the connection steps panel.  Each row knows its title,
// its status and how that status is drawn; a change of status redraws that
// row alone.  Rows never come or go.
class ConnectionStepList : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    // Known as ConnectionStepsView::StepStatus.
    enum class StepStatus { Waiting, InProgress, Completed };
    Q_ENUM(StepStatus)

    enum Role {
        TitleRole = Qt::UserRole + 1, // "Bluetooth connected", also Qt::DisplayRole
        StatusRole, // a StepStatus
        ShowsCircleRole, // the empty circle of a waiting step
        ShowsProgressRole, // the spinner of the step in progress
        ShowsCheckmarkRole, // the check of a completed step
        LabelOpacityRole, // 0.3 while waiting, else 1
        ConnectorColorRole, // the colour of both connectors of the row
        UpperConnectorOpacityRole, // 0 on the first row, else 1
        LowerConnectorOpacityRole, // 0 on the last row, else 1
    };
    Q_ENUM(Role)

    struct Step
    {
        QString title;
        StepStatus status = StepStatus::Waiting;
        friend bool operator==(const Step &, const Step &) = default;
    };

    explicit ConnectionStepList(QObject *parent = nullptr);

    // The theme the colours come from; until one is set, no colours.
    void setTheme(const Theme *theme);

    const QList<Step> &steps() const { return m_steps; }
    // Rows whose step differs tell their change.
    void setSteps(const QList<Step> &steps);
    // The appearance changed: every row's colour.
    void themeChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const Theme *m_theme = nullptr;
    QList<Step> m_steps;
};
