// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserToneListModel.h"

#include "UserToneStore.h"
#include "ViewEnvironment.h"

UserToneListModel::UserToneListModel(QObject *parent)
    : KeyedListModel(parent)
{
}

// Setting the store here reads the list at once.
UserToneListModel::UserToneListModel(UserToneStore *store, Query query, QObject *parent)
    : KeyedListModel(parent)
    , m_query(query)
{
    setStore(store);
}

UserToneListModel::~UserToneListModel() = default;

void UserToneListModel::setEnvironment(ViewEnvironment *environment)
{
    if (environment == m_environment)
        return;
    m_environment = environment;
    emit environmentChanged();
    // Switching environments switches stores; a null environment empties the list.
    setStore(environment ? &environment->userToneStore() : nullptr);
}

void UserToneListModel::setStore(UserToneStore *store)
{
    if (store == m_store)
        return;
    // Only the two stored connections are dropped, leaving any other connection to the old store
    // in place.
    disconnect(m_storeConnection);
    disconnect(m_stateConnection);
    m_store = store;
    if (store) {
        m_storeConnection = connect(store, &UserToneStore::changed, this, &UserToneListModel::refresh);
        m_stateConnection
            = connect(store, &UserToneStore::stateChanged, this, &UserToneListModel::storeStateChanged);
    }
    // The state signal goes out on every store change, so `loading` and `error` are read again
    // even when both stores are in the same state.
    refresh();
    emit storeStateChanged();
}

bool UserToneListModel::isLoading() const
{
    // Without a store the list is neither loading nor in error.
    return m_store && m_store->state() == UserToneStore::State::Opening;
}

QString UserToneListModel::error() const
{
    // The store's text is asked for only while it is unavailable.
    return m_store && m_store->state() == UserToneStore::State::Unavailable ? m_store->unavailableText()
                                                                            : QString();
}

void UserToneListModel::setQuery(Query query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // The list is read again under the new query and only the differences are told.
    refresh();
}

std::optional<UserTone> UserToneListModel::tone(int row) const
{
    if (row < 0 || row >= m_tones.size())
        return std::nullopt;
    return m_tones.at(row);
}

int UserToneListModel::rowOf(const QUuid &id) const
{
    // A linear scan over the listed records.
    for (int row = 0; row < m_tones.size(); ++row) {
        if (m_tones.at(row).id == id)
            return row;
    }
    return -1;
}

QList<UserTone> UserToneListModel::read() const
{
    // A store that is not open lists nothing, so its rows are removed until it opens.
    if (!m_store || !m_store->isOpen())
        return {};
    return m_query == Query::Favorites ? m_store->favoritedTones() : m_store->allTones();
}

void UserToneListModel::refresh()
{
    // Rows are keyed by record id, so a renamed or moved record keeps its row identity across
    // reads.
    if (applyRows(m_tones, read(), [](const UserTone &tone) { return tone.id; }))
        emit countChanged();
}

int UserToneListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant UserToneListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const UserTone &tone = m_tones.at(index.row());
    switch (role) {
    case ToneIdRole:
        // ToneManagerRows::idAt parses this text back with QUuid::fromString.
        return tone.id.toString(QUuid::WithoutBraces);
    case Qt::DisplayRole:
    case NameRole:
        return tone.name;
    case GainCategoryRole:
        return tone.gainCategory().rawValue();
    case GainCategoryIndexRole:
        // The category as its enum value, cast to a number for QML.
        return int(AmpGainCategory::Value(tone.gainCategory()));
    case CategoryTextRole:
        return tone.gainCategory().displayName();
    case SymbolRole:
        return tone.gainCategory().systemImage();
    case AmpDspIdRole:
        return tone.ampDspId;
    case IsFavoritedRole:
        return tone.isFavorited;
    case CreatedAtRole:
        return tone.createdAt;
    case UpdatedAtRole:
        return tone.updatedAt;
    default:
        return {};
    }
}

QHash<int, QByteArray> UserToneListModel::roleNames() const
{
    return {
        { ToneIdRole, "toneId" },
        { NameRole, "name" },
        { GainCategoryRole, "gainCategory" },
        { GainCategoryIndexRole, "gainCategoryIndex" },
        { CategoryTextRole, "categoryText" },
        { SymbolRole, "symbol" },
        { AmpDspIdRole, "ampDspId" },
        { IsFavoritedRole, "isFavorited" },
        { CreatedAtRole, "createdAt" },
        { UpdatedAtRole, "updatedAt" },
    };
}
