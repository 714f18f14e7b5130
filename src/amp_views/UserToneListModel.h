// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "KeyedListModel.h"
#include "UserTone.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The saved tones as a list model, most recently updated first: every tone
// (`All`) or the favourites (`Favorites`).  It reads the store again after
// each of its writes and tells the change row by row (removed, moved,
// inserted, changed), so a view keeps its selection and its scroll position.
//
// QML gives it the environment, whose saved-tone store it lists; C++ gives it
// the store.  Without a store the list is empty.  While the store is not
// open the list is empty too, and `loading` or `error` says why.
class UserToneListModel : public KeyedListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewEnvironment *environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(Query query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The store is still being opened.
    Q_PROPERTY(bool loading READ isLoading NOTIFY storeStateChanged)
    // Why the store could not be opened, and where its file is; empty while
    // it is open or opening.
    Q_PROPERTY(QString error READ error NOTIFY storeStateChanged)

public:
    enum class Query { All, Favorites };
    Q_ENUM(Query)

    enum Role {
        ToneIdRole = Qt::UserRole + 1, // the record's UUID, without braces
        NameRole, // also Qt::DisplayRole
        GainCategoryRole, // the category's raw value ("highGain"); clean when the stored text names none
        GainCategoryIndexRole, // its position among the five categories (for the theme's colour)
        CategoryTextRole, // "High Gain"
        SymbolRole, // "bolt.fill"
        AmpDspIdRole,
        IsFavoritedRole,
        CreatedAtRole,
        UpdatedAtRole,
    };
    Q_ENUM(Role)

    explicit UserToneListModel(QObject *parent = nullptr);
    explicit UserToneListModel(UserToneStore *store, Query query = Query::All, QObject *parent = nullptr);
    ~UserToneListModel() override;

    ViewEnvironment *environment() const { return m_environment; }
    // Lists the environment's store.
    void setEnvironment(ViewEnvironment *environment);
    UserToneStore *store() const { return m_store; }
    void setStore(UserToneStore *store);
    Query query() const { return m_query; }
    void setQuery(Query query);

    const QList<UserTone> &tones() const { return m_tones; }
    // The record of a row, or nothing outside the list.
    std::optional<UserTone> tone(int row) const;
    // The row of a record, or -1.
    int rowOf(const QUuid &id) const;
    int count() const { return int(m_tones.size()); }
    bool isLoading() const;
    QString error() const;

    // Reads the store again and tells what changed.
    void refresh();

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void environmentChanged();
    void queryChanged();
    void countChanged();
    void storeStateChanged();

private:
    QList<UserTone> read() const;

    QPointer<ViewEnvironment> m_environment;
    QPointer<UserToneStore> m_store;
    QMetaObject::Connection m_storeConnection;
    QMetaObject::Connection m_stateConnection;
    Query m_query = Query::All;
    QList<UserTone> m_tones;
};
