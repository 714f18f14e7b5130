// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QColor>
#include <QString>
#include <QStringList>

class TonesStore;

// The bar at the top of the tone browser: the title, the source picker and
// the search field.  It reads and writes the store's source and search text
// only, through the store's setters (which notify only on a real change);
// what those changes start is the screen's business.
class TonesHeader : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TonesHeaderModel)
    // The picker's segments: the sources' raw values, in order.
    Q_PROPERTY(QStringList sources READ sources CONSTANT)
    // The index of the store's source among `sources`.
    Q_PROPERTY(int sourceIndex READ sourceIndex NOTIFY sourceIndexChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY sourceIndexChanged)
    // The raw text is not empty (spaces count).
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY searchTextChanged)
    Q_PROPERTY(QColor capsuleColor READ capsuleColor NOTIFY styleChanged)

public:
    static constexpr qreal searchFieldWidth = 260;

    explicit TonesHeader(QObject *parent = nullptr);

    QStringList sources() const;
    int sourceIndex() const;
    QString searchText() const;
    void setSearchText(const QString &text);
    QString placeholder() const;
    bool showsClearButton() const { return !searchText().isEmpty(); }
    QColor capsuleColor() const;

    // A segment of the picker; the one already chosen changes nothing.
    Q_INVOKABLE void pickSource(int index);
    Q_INVOKABLE void clearSearch();
    // A key while the picker has the focus: Left, Right, Home and End pick
    // the source before, after, first or last.  True when it was used.
    Q_INVOKABLE bool handleSourceKey(int key);

signals:
    void sourceIndexChanged();
    void searchTextChanged();
    void styleChanged();

protected:
    void appear() override;

private:
    TonesStore &store() const;
};
