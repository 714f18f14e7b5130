// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavSingleShotScheduler.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

#include <memory>

class ViewEnvironment;

// The floating panel's tool tips, in a small window of their own beside the
// panel: a tip drawn inside the panel's window would lie over the buttons at
// the screen's edge and take the clicks meant for them.  The window lets
// every press through (it takes no input at all) and never takes the focus.
//
// A button tells `follow(button, text, hovered)` as the pointer enters and
// leaves it; 0.6 s after the pointer came to rest on one (on the view
// environment's clock) its text shows, outside the panel: above it (below
// when the screen has no room) for a horizontal panel, left of it (else
// right) for a vertical one, in line with the button and inside the screen.
class PanelToolTip : public QQuickWindow
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ViewEnvironment *environment READ environment WRITE setEnvironment NOTIFY environmentChanged)
    Q_PROPERTY(bool vertical READ isVertical WRITE setVertical NOTIFY verticalChanged)
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // The button the tip belongs to (null while the pointer is on none).
    Q_PROPERTY(QQuickItem *anchor READ anchor NOTIFY textChanged)

public:
    static constexpr double delay = 0.6;
    // Between the tip and the panel.
    static constexpr int gap = 6;

    explicit PanelToolTip(QWindow *parent = nullptr);
    ~PanelToolTip() override;

    ViewEnvironment *environment() const { return m_environment; }
    void setEnvironment(ViewEnvironment *environment);
    bool isVertical() const { return m_vertical; }
    void setVertical(bool vertical);
    QString text() const { return m_text; }
    QQuickItem *anchor() const { return m_anchor; }

    // Where a tip of `tip` goes for a button at `button` on a panel at
    // `panel` (screen coordinates) in the screen's free area `available`.
    static QPoint placement(
        const QRect &panel, const QRect &button, const QSize &tip, const QRect &available, bool vertical);

    // The pointer entered (`hovered`) or left `button`, whose tip is `text`.
    Q_INVOKABLE void follow(QQuickItem *button, const QString &text, bool hovered);
    // Hides the tip at once (a press on the panel, the panel hidden).
    Q_INVOKABLE void dismiss();

signals:
    void environmentChanged();
    void verticalChanged();
    void textChanged();

private:
    void showTip();

    QPointer<ViewEnvironment> m_environment;
    std::unique_ptr<ZozavSingleShotScheduler> m_timer;
    QPointer<QQuickItem> m_anchor;
    QString m_text;
    bool m_vertical = false;
};
