// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ColorScheme.h"

#include <QByteArray>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <memory>

class QQmlComponent;
class QQmlEngine;

class ViewEnvironment;

// One helper for every view test.  It shows a view's QML file offscreen on
// the software scene graph (so a view that needs a shader fails here), over
// the theme's background, at the size asked, in light or dark with the theme
// chosen, and grabs it to a PNG under build/screenshots/<suite>/.
//
//     ViewFixture fixture;                           // environment over a simulated amp
//     ViewHarness harness(fixture.environment, "amp_views");
//     harness.setAppearance(ColorScheme::Dark, "nord");
//     QQuickItem *view = harness.show("EffectSlotView.qml", { { "slotIndex", 3 } }, QSize(520, 200));
//     harness.grab("slot-card-on");                  // .../amp_views/slot-card-on-dark-nord.png
//
// A view file named without a scheme is taken from "qrc:/Ampwright/AmpViews/"; any
// other module's file is given as a full "qrc:/..." URL.  The view gets the
// environment as its `environment` property besides the properties given.
//
// Fail on QML warnings: call ViewHarness::failOnWarnings() in the test's init().
class ViewHarness
{
public:
    ViewHarness(ViewEnvironment &environment, QString suite);
    ~ViewHarness();

    // Makes every later window render in software; the constructor calls it.
    static void useSoftwareSceneGraph();
    // Any warning (QML's included) fails the current test.
    static void failOnWarnings();

    QQmlEngine &engine();
    QQuickWindow *window() const;
    // The view shown last, or null.
    QQuickItem *view() const { return m_view; }

    // The appearance and the theme (a stored name; empty for the default
    // theme) of the views and of the controls.
    void setAppearance(ColorScheme scheme, const QString &palette = {});

    // Shows a view; null (and a test failure) when it cannot be made.  The
    // view fills the window less `margin` on every side; with a height of 0
    // the window is as tall as the view wants to be.
    QQuickItem *show(const QString &file, const QVariantMap &properties = {}, QSize size = QSize(480, 320),
        int margin = 16);
    // Shows a view whose QML the test writes itself (a host of other views).
    QQuickItem *showSource(const QByteArray &qml, const QVariantMap &properties = {},
        QSize size = QSize(480, 320), int margin = 16);

    // Lets bindings, layouts and animations run for `ms` of real time.
    void settle(int ms = 80);
    // Saves the window as "<name>-<light|dark>[-<theme>].png" and returns its
    // path; empty (and a test failure) when it cannot be saved.
    QString grab(const QString &name);

    // The texts of every visible text item in the window, popups included,
    // in tree order.
    QStringList visibleTexts() const { return visibleTexts(m_window->contentItem()); }
    // The first item of the window whose objectName is `name`.
    QQuickItem *findItem(const QString &name) const { return findItem(m_window->contentItem(), name); }

    // The same for any window (the application's main window).
    static QStringList visibleTexts(const QQuickItem *root);
    static QQuickItem *findItem(QQuickItem *root, const QString &name);
    // Every item below `root` whose class inherits `className` ("QQuickSlider").
    static QList<QQuickItem *> findItems(QQuickItem *root, const char *className);
    // Clicks an item at its centre, in its window.
    static void click(QQuickItem *item);
    // The focus ring drawn around `item` is showing.
    static bool showsFocusRing(const QQuickItem *item);

    static QString screenshotDirectory(const QString &suite);

private:
    QQuickItem *create(QQmlComponent &component, const QVariantMap &properties, QSize size, int margin);
    QQuickItem *place(QObject *created, QSize size, int margin);

    ViewEnvironment &m_environment;
    QString m_suite;
    QString m_palette;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QPointer<QQuickItem> m_background;
    QPointer<QQuickItem> m_view;
};
