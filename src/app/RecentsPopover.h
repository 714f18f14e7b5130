// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QSortFilterProxyModel>

#include <memory>

class RecentTones;
struct ToneReference;

// The newest recent tones as the popover lists them: the first eight rows
// of RecentTones, with each row's picture as a ToneImage (role "image") and
// its names as DisplayText::isolated shows them.
class NewestRecentTones final : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    static constexpr int maximumRows = 8;
    enum Role { ImageRole = Qt::UserRole + 100 };

    explicit NewestRecentTones(QObject *parent = nullptr);

    // Also filters again whenever the source gains or loses rows (which row
    // is among the first eight is a matter of position, not of content).
    void setSourceModel(QAbstractItemModel *source) override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    QList<QMetaObject::Connection> m_sourceConnections;
};

// The floating panel's list of the tones most recently sent to the amp,
// newest first, at most eight; a click on a row sends that tone again.  The
// list follows RecentTones while it is open.
class RecentsPopover : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RecentsPopoverModel)
    Q_PROPERTY(QAbstractItemModel *tones READ tones CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY isEmptyChanged)
    // The sizes the popover is drawn at, from its rows alone: the window
    // knows its final size before it is placed and shown, also while hidden
    // (where nothing is laid out).
    Q_PROPERTY(int rowHeight MEMBER rowHeight CONSTANT)
    Q_PROPERTY(int headerHeight MEMBER headerHeight CONSTANT)
    Q_PROPERTY(int emptyHeight MEMBER emptyHeight CONSTANT)
    Q_PROPERTY(int padding MEMBER padding CONSTANT)
    Q_PROPERTY(int listHeight READ listHeight NOTIFY listHeightChanged)
    Q_PROPERTY(int height READ height NOTIFY heightChanged)

public:
    static constexpr int width = 240;
    static constexpr int maximumListHeight = 280;
    static constexpr int rowHeight = 40;
    static constexpr int headerHeight = 34;
    static constexpr int emptyHeight = 40;
    // Above and below the column.
    static constexpr int padding = 4;
    // Between the popover and the panel it belongs to.
    static constexpr int gap = 6;

    explicit RecentsPopover(QObject *parent = nullptr);
    ~RecentsPopover() override;

    // Where the popover window goes for a button at `button` of a panel at
    // `panel` (screen coordinates): above a horizontal panel, else below
    // it, centred on the button; left of a vertical one, else right of it,
    // level with the button; whichever side the screen has room on, clear
    // of the panel's edge, then kept inside `available`.
    static QPoint placement(
        const QRect &button, const QRect &panel, const QSize &popover, const QRect &available, bool vertical);

    QAbstractItemModel *tones() const;
    bool isEmpty() const;
    // The list's rows, up to the most it shows before it scrolls.
    int listHeight() const;
    // The whole popover: the header and the list (or the empty note).
    int height() const;

    // A row: sends its tone to the amp; the popover stays open.
    Q_INVOKABLE void send(int row);

signals:
    void isEmptyChanged();
    // Each on its own: one row is as tall as the empty note, so the first
    // row leaves the whole height as it was but the list's changes.
    void listHeightChanged();
    void heightChanged();

protected:
    void appear() override;

private:
    std::unique_ptr<NewestRecentTones> m_tones;
    bool m_wasEmpty = true;
    // As an empty list has them, before the list is followed.
    int m_lastListHeight = 0;
    int m_lastHeight = padding + headerHeight + emptyHeight + padding;
};
