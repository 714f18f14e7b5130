#include "ToneMenuList.h"

std::optional<ToneMenuList::Entry> ToneMenuList::entry(int row) const
{
    if (row < 0 || row >= m_entries.size())
        return std::nullopt;
    return m_entries.at(row);
}

void ToneMenuList::setEntries(const QList<Entry> &entries)
{
    if (applyRows(m_entries, entries, [](const Entry &entry) { return entry.key; }))
        emit countChanged();
    // A row that shows the same may carry a newer reference (the same tone
    // with another payload); keep the newest without telling the view.
    for (int row = 0; row < m_entries.size() && row < entries.size(); ++row) {
        m_entries[row].reference = entries.at(row).reference;
        m_entries[row].userToneId = entries.at(row).userToneId;
    }
}

int ToneMenuList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ToneMenuList::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry &entry = m_entries.at(index.row());
    switch (role) {
    case KindRole:
        return int(entry.kind);
    case Qt::DisplayRole:
    case TextRole:
        return entry.text;
    case SymbolRole:
        return entry.symbol;
    case ActionableRole:
        return entry.kind == Kind::StoredTone || entry.kind == Kind::ManageTones
            || entry.kind == Kind::RecentTone;
    case TitleRole:
        return entry.kind == Kind::SectionTitle;
    case SeparatorRole:
        return entry.kind == Kind::Separator;
    default:
        return {};
    }
}

QHash<int, QByteArray> ToneMenuList::roleNames() const
{
    return {
        { KindRole, "kind" },
        { TextRole, "label" },
        { SymbolRole, "symbol" },
        { ActionableRole, "actionable" },
        { TitleRole, "title" },
        { SeparatorRole, "separator" },
    };
}
