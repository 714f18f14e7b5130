// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ConnectionStepList.h"

#include "Theme.h"

ConnectionStepList::ConnectionStepList(QObject *parent)
    : QAbstractListModel(parent)
{
}

// The list keeps the pointer without owning it, so the theme must outlive every read of the list.
// Rows already on screen still hold colours from the previous theme, or none while it was null, so
// themeChanged is called to make each row fetch its connector colour again.
void ConnectionStepList::setTheme(const Theme *theme)
{
    m_theme = theme;
    themeChanged();
}

void ConnectionStepList::setSteps(const QList<Step> &steps)
{
    // A different row count can't be reported as per-row changes, so the whole model is reset.
    // With an equal count, only rows whose title or status differ emit dataChanged. For example,
    // moving the second step from Waiting to InProgress redraws row 1 alone.
    if (steps.size() != m_steps.size()) {
        beginResetModel();
        m_steps = steps;
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < steps.size(); ++row) {
        if (steps[row] == m_steps[row])
            continue;
        m_steps[row] = steps[row];
        const QModelIndex changed = index(int(row));
        emit dataChanged(changed, changed);
    }
}

void ConnectionStepList::themeChanged()
{
    // With no rows, index(0) and index(-1) would both be invalid, so nothing is emitted. Otherwise
    // one signal spans the first to the last row and names only the connector colour role.
    if (!m_steps.isEmpty())
        emit dataChanged(index(0), index(int(m_steps.size()) - 1), { ConnectorColorRole });
}

int ConnectionStepList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_steps.size());
}

QVariant ConnectionStepList::data(const QModelIndex &index, int role) const
{
    // Indexes from another model, rows out of range and child indexes all get an empty QVariant,
    // so the m_steps lookup below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Step &step = m_steps[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return step.title;
    case StatusRole:
        return QVariant::fromValue(step.status);
    case ShowsCircleRole:
        return step.status == StepStatus::Waiting;
    case ShowsProgressRole:
        return step.status == StepStatus::InProgress;
    case ShowsCheckmarkRole:
        return step.status == StepStatus::Completed;
    case LabelOpacityRole:
        return step.status == StepStatus::Waiting ? 0.3 : 1.0;
    case ConnectorColorRole:
        // Until a theme is set, this role returns an empty QVariant.
        if (!m_theme)
            return {};
        switch (step.status) {
        case StepStatus::Waiting:
            // The connector goes from faint to full as the step advances: the secondary colour
            // through faded with 0.24 while waiting, the same with 0.48 while in progress, and the
            // theme's green once completed.
            return Theme::faded(m_theme->secondary(), 0.24);
        case StepStatus::InProgress:
            return Theme::faded(m_theme->secondary(), 0.48);
        case StepStatus::Completed:
            return m_theme->green();
        }
        // Reached only when status holds a value outside the three enumerators.
        return {};
    case UpperConnectorOpacityRole:
        // The first row has no connector above it and the last row none below it, so a one-row
        // list hides both of its connectors.
        return index.row() == 0 ? 0.0 : 1.0;
    case LowerConnectorOpacityRole:
        return index.row() == rowCount() - 1 ? 0.0 : 1.0;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConnectionStepList::roleNames() const
{
    return {
        { TitleRole, "title" },
        { StatusRole, "status" },
        { ShowsCircleRole, "showsCircle" },
        { ShowsProgressRole, "showsProgress" },
        { ShowsCheckmarkRole, "showsCheckmark" },
        { LabelOpacityRole, "labelOpacity" },
        { ConnectorColorRole, "connectorColor" },
        { UpperConnectorOpacityRole, "upperConnectorOpacity" },
        { LowerConnectorOpacityRole, "lowerConnectorOpacity" },
    };
}
