/*
 * Exposes the chain row's pills as a flat Qt item model for QML. setPills hands the new list to
 * the keyed base, which matches rows by chain position, and data and roleNames publish each pill's
 * already decided look under fixed role names.
 */
#include "ChainPillList.h"

void ChainPillList::setPills(const QList<Pill> &pills)
{
    // The lambda gives applyRows each pill's chain position as its identity; countChanged is
    // emitted only when applyRows returns true.
    if (applyRows(m_pills, pills, [](const Pill &pill) { return pill.position; }))
        emit countChanged();
}

int ChainPillList::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent has no children, and the top level has one row per pill.
    return parent.isValid() ? 0 : count();
}

QVariant ChainPillList::data(const QModelIndex &index, int role) const
{
    // An invalid index, or one with a parent, gets an empty QVariant instead of reading m_pills
    // out of range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Pill &pill = m_pills.at(index.row());
    switch (role) {
    // DisplayRole falls through to the label; any role not listed gives an empty QVariant.
    case Qt::DisplayRole:
    case LabelRole:
        return pill.label;
    case OnRole:
        return pill.on;
    case SelectedRole:
        return pill.selected;
    case DotColorRole:
        return pill.dotColor;
    case FillColorRole:
        return pill.fillColor;
    case BorderColorRole:
        return pill.borderColor;
    case TextColorRole:
        return pill.textColor;
    case LastRole:
        return pill.last;
    default:
        return {};
    }
}

QHash<int, QByteArray> ChainPillList::roleNames() const
{
    // These names replace the base's, so QML delegates bind to "label" and have no "display" name.
    return {
        { LabelRole, "label" },
        { OnRole, "on" },
        { SelectedRole, "selected" },
        { DotColorRole, "dotColor" },
        { FillColorRole, "fillColor" },
        { BorderColorRole, "borderColor" },
        { TextColorRole, "textColor" },
        { LastRole, "last" },
    };
}
