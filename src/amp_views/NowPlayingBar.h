// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpDisplayFields.h"
#include "ManagerState.h"
#include "ViewModel.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>

// The small floating bar over the tone browser that shows the tone the amp
// holds: its picture (a thumbnail the host provides), its name, and the
// creator or else the amp of the chain; a spinner while a tone is sent (until
// the amp is seen to hold it), or "Current Tone" when the amp is connected,
// idle and loaded.  A tap opens the
// amp view (`tapped`); a drag moves the bar within its container, never
// below its rest position at the bottom centre, and it stays where it is let
// go.
//
// Displacements are in pixels, x to the right and y downwards, zero at the
// rest position.  The QML file reports the container's and the bar's sizes
// and forwards the drag and tap handlers; every rule lives here.
class NowPlayingBar : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NowPlayingBarModel)
    // The tone's name, picture, and its creator or amp.
    Q_PROPERTY(AmpDisplayFields *display READ display CONSTANT)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY trailingChanged)
    Q_PROPERTY(bool showsCurrentToneLabel READ showsCurrentToneLabel NOTIFY trailingChanged)
    Q_PROPERTY(QSizeF containerSize READ containerSize WRITE setContainerSize NOTIFY containerSizeChanged)
    Q_PROPERTY(QSizeF barSize READ barSize WRITE setBarSize NOTIFY barSizeChanged)
    Q_PROPERTY(qreal offsetX READ offsetX NOTIFY offsetChanged)
    Q_PROPERTY(qreal offsetY READ offsetY NOTIFY offsetChanged)
    Q_PROPERTY(bool dragging READ isDragging NOTIFY draggingChanged)

public:
    static constexpr qreal topMargin = 12;
    // The bar's own height and its margin below it: the strip of its
    // container that the bar takes at rest.
    static constexpr qreal frameHeight = 64;
    static constexpr qreal bottomMargin = 8;
    static constexpr qreal restingHeight = frameHeight + bottomMargin;
    // The widest the bar gets with its side margins, and those margins.
    static constexpr qreal maximumWidth = 500 + 24;
    static constexpr qreal sideMargin = 12;
    // What the bar keeps between itself and a window it rises above.
    static constexpr qreal clearance = 8;

    explicit NowPlayingBar(QObject *parent = nullptr);

    // The displacement (x, y) held within a container of `container` for a
    // bar of `bar`: sideways by at most half the free width, upwards until
    // the bar's top is 12 from the container's top, never downwards.
    // Unchanged while either size is empty.
    static QPointF clampedOffset(QPointF proposed, QSizeF container, QSizeF bar);
    // Where the bar's frame rests in an area `container` (any coordinates)
    // with `trailingInset` of its right edge kept clear: centred in the rest,
    // at the bottom.
    static QRectF restFrame(const QRectF &container, qreal trailingInset);
    // How far the bar must rise from `frame` (its rest) so that it stays
    // clear of `obstacle`, a window above this one (the floating panel), by
    // `clearance`; 0 when the two do not meet, or when rising more than
    // `room` would be needed (rising cannot clear it then).
    static qreal liftClearOf(const QRectF &frame, const QRectF &obstacle, qreal room);
    // Connected, idle or refreshing, loaded, and no send under way.
    static bool showsCurrentToneLabel(const ManagerState &state, bool sendUnderWay);

    AmpDisplayFields *display() { return &m_display; }
    bool showsProgress() const { return m_showsProgress; }
    bool showsCurrentToneLabel() const { return m_showsCurrentToneLabel; }

    QSizeF containerSize() const { return m_containerSize; }
    // After the bar has come on screen, a new size pulls the stored
    // displacement back into range and drops any drag in progress.
    void setContainerSize(const QSizeF &size);
    QSizeF barSize() const { return m_barSize; }
    // The first measurement is only taken; later ones keep the stored
    // displacement in range for the new size.
    void setBarSize(const QSizeF &size);

    QPointF storedOffset() const { return m_storedOffset; }
    QPointF dragOffset() const { return m_dragOffset; }
    qreal offsetX() const { return m_storedOffset.x() + m_dragOffset.x(); }
    qreal offsetY() const { return m_storedOffset.y() + m_dragOffset.y(); }
    bool isDragging() const { return m_dragging; }

    // Every change of a drag, with its translation since the press.
    Q_INVOKABLE void handleDragChanged(qreal translationX, qreal translationY);
    // The end of a drag, with its final translation.
    Q_INVOKABLE void handleDragEnded(qreal translationX, qreal translationY);
    // The end of a drag whose final translation is the last one reported.
    Q_INVOKABLE void finishDrag();
    // A tap: opens the amp view unless a drag is under way.
    Q_INVOKABLE void handleTap();
    // A key while the bar has the focus: Return, Enter and Space tap it.
    Q_INVOKABLE bool handleKey(int key);

signals:
    void trailingChanged();
    void containerSizeChanged();
    void barSizeChanged();
    void offsetChanged();
    void draggingChanged();
    void tapped();

protected:
    void appear() override;

private:
    void readManagerState();
    void setOffsets(QPointF stored, QPointF drag);
    void setDragging(bool dragging);

    AmpDisplayFields m_display;
    bool m_showsProgress = false;
    bool m_showsCurrentToneLabel = false;
    QSizeF m_containerSize;
    QSizeF m_barSize;
    bool m_barMeasured = false;
    QPointF m_storedOffset;
    QPointF m_dragOffset;
    QPointF m_lastTranslation;
    bool m_dragging = false;
};
