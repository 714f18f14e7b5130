// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "NowPlayingBar.h"

#include "KeyNavigation.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <algorithm>

NowPlayingBar::NowPlayingBar(QObject *parent)
    : ViewModel(parent)
{
}

QPointF NowPlayingBar::clampedOffset(QPointF proposed, QSizeF container, QSizeF bar)
{
    // Until both sizes are measured and positive, the proposed offset passes through unchanged.
    if (container.width() <= 0 || container.height() <= 0 || bar.width() <= 0 || bar.height() <= 0)
        return proposed;
    // The bar starts centred, so it may move half the spare width either way. For example, a
    // 400-wide container with a 300-wide bar allows x from -50 to 50.
    const qreal maxX = std::max((container.width() - bar.width()) / 2, qreal(0));
    // The bar moves only upward from its resting place, as far as the container height less the
    // bar height and topMargin.
    const qreal maxUp = std::max(container.height() - bar.height() - topMargin, qreal(0));
    // x is held within [-maxX, maxX] and y within [-maxUp, 0].
    return { std::max(std::min(proposed.x(), maxX), -maxX),
        std::max(std::min(proposed.y(), qreal(0)), -maxUp) };
}

QRectF NowPlayingBar::restFrame(const QRectF &container, qreal trailingInset)
{
    // A negative trailingInset counts as 0, and the free width never goes below 0.
    const qreal free = std::max(container.width() - std::max(trailingInset, qreal(0)), qreal(0));
    const qreal width = std::min(free, maximumWidth);
    // The width is capped at maximumWidth and centred in the free width, then narrowed by
    // sideMargin on each side.
    const qreal left = container.left() + (free - width) / 2 + sideMargin;
    return { left, container.bottom() - bottomMargin - frameHeight,
        std::max(width - 2 * sideMargin, qreal(0)), frameHeight };
}

qreal NowPlayingBar::liftClearOf(const QRectF &frame, const QRectF &obstacle, qreal room)
{
    if (frame.isEmpty() || obstacle.isEmpty())
        return 0;
    const QRectF kept = obstacle.adjusted(-clearance, -clearance, clearance, clearance);
    if (!frame.intersects(kept))
        return 0;
    // The lift brings the frame's bottom up to the obstacle's top, less the clearance. Example:
    // frame bottom 700, grown obstacle top 640, lift 60; with room 50 the result is 0, so the bar
    // does not move at all rather than lift part way.
    const qreal lift = frame.bottom() - kept.top();
    return lift <= room ? lift : 0;
}

bool NowPlayingBar::showsCurrentToneLabel(const ManagerState &state, bool sendUnderWay)
{
    // The label needs a connected amp with its state loaded, a transfer that is idle or
    // refreshing, and no tone send in progress.
    return state.connection.isConnected() && (state.transfer.isIdle() || state.transfer.isRefreshing())
        && state.amp == AmpViewState::Loaded && !sendUnderWay;
}

void NowPlayingBar::setContainerSize(const QSizeF &size)
{
    if (size == m_containerSize)
        return;
    m_containerSize = size;
    emit containerSizeChanged();
    // Before start the size is only stored. Afterwards the stored offset is clamped again to fit
    // and any drag displacement is dropped.
    if (isStarted())
        setOffsets(clampedOffset(m_storedOffset, m_containerSize, m_barSize), {});
}

void NowPlayingBar::setBarSize(const QSizeF &size)
{
    // The first measurement only records the size. Later changes clamp the stored offset again but
    // keep the current drag displacement.
    if (!m_barMeasured) {
        m_barMeasured = true;
        if (size != m_barSize) {
            m_barSize = size;
            emit barSizeChanged();
        }
        return;
    }
    if (size == m_barSize)
        return;
    m_barSize = size;
    emit barSizeChanged();
    setOffsets(clampedOffset(m_storedOffset, m_containerSize, m_barSize), m_dragOffset);
}

void NowPlayingBar::handleDragChanged(qreal translationX, qreal translationY)
{
    m_lastTranslation = QPointF(translationX, translationY);
    setDragging(true);
    const QPointF clamped = clampedOffset(m_storedOffset + m_lastTranslation, m_containerSize, m_barSize);
    // The translation is measured from the drag's start, so it is added to the stored offset. The
    // drag part is the clamped result less the stored offset, which keeps their sum in bounds.
    setOffsets(m_storedOffset, clamped - m_storedOffset);
}

void NowPlayingBar::handleDragEnded(qreal translationX, qreal translationY)
{
    // Ending folds the clamped translation into the stored offset and clears the drag part.
    const QPointF settled
        = clampedOffset(m_storedOffset + QPointF(translationX, translationY), m_containerSize, m_barSize);
    setOffsets(settled, {});
    m_lastTranslation = {};
    setDragging(false);
}

void NowPlayingBar::finishDrag()
{
    // Ends the drag at the last translation that handleDragChanged recorded. After a normal end
    // that translation is zero, so the stored offset is only clamped again.
    handleDragEnded(m_lastTranslation.x(), m_lastTranslation.y());
}

bool NowPlayingBar::handleKey(int key)
{
    // Only Return, Enter and Space are handled; any other key returns false and goes back to the
    // caller.
    if (!KeyNavigation::activates(key))
        return false;
    handleTap();
    return true;
}

void NowPlayingBar::handleTap()
{
    // A tap that arrives while a drag is in progress is ignored.
    if (!m_dragging)
        emit tapped();
}

void NowPlayingBar::appear()
{
    ZozavBLEManager &ble = environment()->ble();
    m_display.follow(ble);
    connect(&ble, &ZozavBLEManager::stateChanged, this, &NowPlayingBar::readManagerState);
    connect(&ble, &ZozavBLEManager::toneSendUnderWayChanged, this, &NowPlayingBar::readManagerState);
    // Read once now so that both flags are right before either signal fires.
    readManagerState();
}

void NowPlayingBar::readManagerState()
{
    const ZozavBLEManager &ble = environment()->ble();
    const ManagerState &state = ble.state();
    // The spinner lasts until the amp's chain with the sent tone is back.
    const bool progress = ble.isToneSendUnderWay();
    const bool label = showsCurrentToneLabel(state, progress);
    // trailingChanged is emitted only when one of the two flags actually changed.
    if (progress == m_showsProgress && label == m_showsCurrentToneLabel)
        return;
    m_showsProgress = progress;
    m_showsCurrentToneLabel = label;
    emit trailingChanged();
}

void NowPlayingBar::setOffsets(QPointF stored, QPointF drag)
{
    const QPointF drawnBefore = m_storedOffset + m_dragOffset;
    m_storedOffset = stored;
    m_dragOffset = drag;
    // Folding a finished drag into the stored displacement moves nothing.
    if (m_storedOffset + m_dragOffset != drawnBefore)
        emit offsetChanged();
}

void NowPlayingBar::setDragging(bool dragging)
{
    if (dragging == m_dragging)
        return;
    m_dragging = dragging;
    emit draggingChanged();
}
