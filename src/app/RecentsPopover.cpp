// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RecentsPopover.h"

#include "BoardActions.h"
#include "DisplayText.h"
#include "RecentTones.h"
#include "ToneReference.h"
#include "ViewEnvironment.h"

#include <algorithm>

NewestRecentTones::NewestRecentTones(QObject *parent)
    : QSortFilterProxyModel(parent)
{
}

void NewestRecentTones::setSourceModel(QAbstractItemModel *source)
{
    // The former source's connections are dropped first, so it no longer refilters this proxy.
    for (const QMetaObject::Connection &connection : std::as_const(m_sourceConnections))
        disconnect(connection);
    m_sourceConnections.clear();
    QSortFilterProxyModel::setSourceModel(source);
    if (!source)
        return;
    // Inserts, removals and moves shift source rows across the eighth place without changing their
    // data, so the filter must run again: with eight rows shown, a new row at 0 pushes the old
    // seventh row to 8, and only refiltering drops it.
    const auto refilter = [this] { invalidateFilter(); };
    m_sourceConnections = { connect(source, &QAbstractItemModel::rowsInserted, this, refilter),
        connect(source, &QAbstractItemModel::rowsRemoved, this, refilter),
        connect(source, &QAbstractItemModel::rowsMoved, this, refilter) };
}

bool NewestRecentTones::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Only top-level rows at source positions 0 to 7 pass.
    return !sourceParent.isValid() && sourceRow < maximumRows;
}

QVariant NewestRecentTones::data(const QModelIndex &index, int role) const
{
    // Each name is wrapped by DisplayText::isolated; an invalid value, where the source has no
    // such role, passes unchanged.
    if (role == Qt::DisplayRole || role == RecentTones::NameRole || role == RecentTones::CreatorNameRole) {
        const QVariant text = QSortFilterProxyModel::data(index, role);
        return text.isValid() ? QVariant(DisplayText::isolated(text.toString())) : text;
    }
    if (role != ImageRole)
        return QSortFilterProxyModel::data(index, role);
    // The picture is not a role of the source: it is read from RecentTones' items by the source
    // row, so any other source model yields an empty value.
    const auto *recents = qobject_cast<const RecentTones *>(sourceModel());
    const QModelIndex source = mapToSource(index);
    if (!recents || !source.isValid() || source.row() >= recents->items().size())
        return {};
    return QVariant::fromValue(recents->items().at(source.row()).image);
}

QHash<int, QByteArray> NewestRecentTones::roleNames() const
{
    QHash<int, QByteArray> names = QSortFilterProxyModel::roleNames();
    // The source's role names are kept and "image" added, so QML can name the new role.
    names.insert(ImageRole, "image");
    return names;
}

RecentsPopover::RecentsPopover(QObject *parent)
    : ViewModel(parent)
    , m_tones(std::make_unique<NewestRecentTones>())
{
}

RecentsPopover::~RecentsPopover() = default;

// Worked example, horizontal: panel at y 900, gap 6, popover 200 tall gives above 694, used when
// available.y is 0; a button at x 500, 40 wide, centres a 240-wide popover at x 400.
QPoint RecentsPopover::placement(
    const QRect &button, const QRect &panel, const QSize &popover, const QRect &available, bool vertical)
{
    const int w = popover.width();
    const int h = popover.height();
    const int right = available.x() + available.width();
    const int bottom = available.y() + available.height();
    int x = 0;
    int y = 0;
    if (vertical) {
        // Beside the panel, on the left where there is room.
        const int left = panel.x() - gap - w;
        x = left >= available.x() ? left : panel.x() + panel.width() + gap;
        y = button.y() + (button.height() - h) / 2;
    } else {
        const int above = panel.y() - gap - h;
        y = above >= available.y() ? above : panel.y() + panel.height() + gap;
        x = button.x() + (button.width() - w) / 2;
    }
    // Clamped after the side is chosen: with the free area ending at x 1920, an x of 1800 for a
    // 240-wide popover becomes 1680.
    x = std::max(available.x(), std::min(x, right - w));
    y = std::max(available.y(), std::min(y, bottom - h));
    return { x, y };
}

QAbstractItemModel *RecentsPopover::tones() const
{
    return m_tones.get();
}

bool RecentsPopover::isEmpty() const
{
    return m_tones->rowCount() == 0;
}

int RecentsPopover::listHeight() const
{
    // Three rows give 120; eight rows give 320, capped at 280, and the rest scroll.
    return std::min(m_tones->rowCount() * rowHeight, maximumListHeight);
}

int RecentsPopover::height() const
{
    // Empty: 4 + 34 + 40 + 4 = 82; one row gives 82 too, since a row is as tall as the empty note.
    return padding + headerHeight + (isEmpty() ? emptyHeight : listHeight()) + padding;
}

void RecentsPopover::send(int row)
{
    // Rows outside the proxy's range are ignored.
    if (row < 0 || row >= m_tones->rowCount())
        return;
    // The proxy row is mapped to its source row, which indexes RecentTones' items.
    const QModelIndex source = m_tones->mapToSource(m_tones->index(row, 0));
    sendToneReferenceToAmp(environment()->ble(), environment()->recentTones().items().at(source.row()));
}

void RecentsPopover::appear()
{
    // Setting the source resets the proxy before the connections below exist, so that reset is not
    // seen by them.
    m_tones->setSourceModel(&environment()->recentTones());
    const auto follow = [this] {
        const bool empty = isEmpty();
        // Each signal fires only when its value differs from the cached one; the caches start as
        // an empty list has them.
        if (empty != m_wasEmpty) {
            m_wasEmpty = empty;
            emit isEmptyChanged();
        }
        if (const int now = listHeight(); now != m_lastListHeight) {
            m_lastListHeight = now;
            emit listHeightChanged();
        }
        if (const int now = height(); now != m_lastHeight) {
            m_lastHeight = now;
            emit heightChanged();
        }
    };
    connect(m_tones.get(), &QAbstractItemModel::rowsInserted, this, follow);
    connect(m_tones.get(), &QAbstractItemModel::rowsRemoved, this, follow);
    connect(m_tones.get(), &QAbstractItemModel::modelReset, this, follow);
    // Brings the cached values and their signals up to date with the rows the proxy holds now.
    follow();
}
