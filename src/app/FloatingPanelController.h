// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

class QQmlEngine;
class QQuickItem;
class QQuickWindow;
class QScreen;
class QSettings;
class ViewEnvironment;

// Owns the floating panel: a small frameless window that stays above other
// windows and shows the tone on the amp with its effect switches.  The
// application builds it once (hidden) when the main window first appears,
// toggles it from the tray item, the menu command and the sidebar button,
// and puts it back in place whenever its orientation or size setting
// changes.  Main thread only.
//
// The panel's home is centred along the bottom of the primary screen's
// available area, 12 pixels above its edge, or (vertical) centred along its
// right edge, 12 pixels in.  Each show puts it back home; a drag moves it
// until then.  On Wayland the compositor places and stacks windows itself,
// so there the panel shows where the compositor puts it.
class FloatingPanelController : public QObject
{
    Q_OBJECT

public:
    static constexpr int edgeMargin = 12;

    // Reads the panel's orientation and size from `settings` each time it
    // places the panel.
    explicit FloatingPanelController(QSettings &settings, QObject *parent = nullptr);
    ~FloatingPanelController() override;

    // Only the exact texts "vertical" and "larger" select the vertical
    // layout and the larger size; anything else is horizontal and default.
    static bool isVertical(const QString &orientation);
    static bool isLarger(const QString &scale);
    // 600 x 56 horizontal or 68 x 390 vertical, times 1.2 when larger,
    // rounded to whole pixels.
    static QSize panelSize(bool vertical, bool larger);
    // Where the panel goes in an available area (y pointing down).
    static QRect homeFrame(const QRect &available, bool vertical, bool larger);

    // The stored settings, read at each call.
    bool isVertical() const;
    bool isLarger() const;

    // Builds the hidden panel, once, showing the panel view of `engine`'s
    // module with `environment`.  False when it could not be built (it is
    // then tried again at the next call).
    bool buildPanel(QQmlEngine &engine, ViewEnvironment &environment);
    QQuickWindow *panel() const { return m_panel.get(); }
    QQuickItem *panelView() const { return m_view; }
    bool isShown() const;

    // Sizes the panel from the settings and moves it home on the primary
    // screen, shown or hidden alike.  Nothing without a panel or a screen.
    void positionPanel();
    // Hides a shown panel; brings a hidden one home and shows it without
    // taking the keyboard focus.  Nothing before the panel is built.
    void toggle();

    static constexpr auto panelViewUrl = "qrc:/Ampwright/App/FloatingPanelView.qml";

signals:
    void shownChanged();

private:
    QSettings &m_settings;
    std::unique_ptr<QQuickWindow> m_panel;
    QQuickItem *m_view = nullptr;
};
