// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The application's main window as the application shows it, for the tests
// of the window: the application on virtual time, one simulated Zozav 40, a
// fake keyring and the web services' stand-in.

#include "AuthClient.h"
#include "FakeCredentialStore.h"
#include "HomeView.h"
#include "ManualClock.h"
#include "ScanAndConnect.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "Theme.h"
#include "ToneShareStandIn.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "WebClientFixture.h"
#include "ZozavApp.h"
#include "ZozavBLEManager.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <QSettings>
#include <QTest>

#include <cstdlib>
#include <memory>

inline const QString windowFixtureAmpId = QStringLiteral("5C:F2:86:40:00:01");

// The application on virtual time, one simulated Zozav 40, a fake keyring
// and the stand-in's addresses.
struct WindowFixture
{
    TestSettings settings;
    ManualClock serviceClock;
    ToneShareStandIn standIn { serviceClock };
    ManualClock *clock = nullptr;
    FakeCredentialStore *keyring = nullptr;
    std::unique_ptr<ZozavApp> app;

    explicit WindowFixture(bool firstStart = false, QHash<QString, QString> environment = {})
    {
        if (!firstStart)
            QSettings().setValue(QStringLiteral("hasSeenWelcomeTips"), true);
        standIn.start();
        environment.insert(QStringLiteral("AMPWRIGHT_USER_API_BASE"), standIn.userBaseUrl().toString());
        environment.insert(QStringLiteral("AMPWRIGHT_CONTENT_API_BASE"), standIn.contentBaseUrl().toString());
        ZozavApp::Parts parts;
        auto manual = std::make_unique<ManualClock>();
        clock = manual.get();
        auto central = std::make_unique<SimulatedCentral>(*manual);
        central->addAmp(windowFixtureAmpId, QStringLiteral("Zozav 40"), -61);
        parts.clock = std::move(manual);
        parts.central = std::move(central);
        auto store = std::make_unique<FakeCredentialStore>();
        keyring = store.get();
        parts.credentials = std::move(store);
        parts.environment = environment;
        app = std::make_unique<ZozavApp>(std::move(parts));
    }

    ~WindowFixture()
    {
        // Lets the delegates still being made finish before the engine goes
        // (a grid's next page may be half made when a test ends), and the
        // requests of the window's last moments end first.
        if (const QQmlIncubationController *incubation = app->engine().incubationController())
            QTest::qWaitFor([incubation] { return incubation->incubatingObjectCount() == 0; }, 2000);
        // A view that drops a delegate while it is still being made (a page
        // turned as the window grabs a picture, on a slow machine) leaves
        // the engine counting it as being made, and the engine says so as
        // it goes; nothing is left behind.  That one message is let pass.
        static QtMessageHandler previous = nullptr;
        previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &message) {
                if (type == QtWarningMsg
                    && message.contains(
                        QLatin1String("items in the process of being created at engine destruction")))
                    return;
                previous(type, context, message);
            });
        app.reset();
        qInstallMessageHandler(previous);
        QTest::qWait(20);
    }

    bool show(ColorScheme scheme = ColorScheme::Light)
    {
        app->environment().theme().setColorScheme(scheme);
        if (!app->showMainWindow() || !QTest::qWaitForWindowExposed(window()))
            return false;
        QTest::qWait(80);
        return true;
    }

    QQuickWindow *window() const
    {
        return qobject_cast<QQuickWindow *>(app->engine().rootObjects().value(0));
    }
    QStringList texts() const { return ViewHarness::visibleTexts(window()->contentItem()); }
    QQuickItem *item(const QString &name) const
    {
        return ViewHarness::findItem(window()->contentItem(), name);
    }
    // The account menu has finished opening (clicks before that may miss).
    bool menuOpened() const
    {
        const QObject *menu = window()->findChild<QObject *>(QStringLiteral("accountMenu"));
        return menu && menu->property("opened").toBool();
    }
    // A sheet (a popup, not an item) is shown.
    bool sheetShown(const QString &name) const
    {
        const QObject *sheet = window()->findChild<QObject *>(name);
        return sheet && sheet->property("visible").toBool();
    }
    HomeView *home() const
    {
        QQuickItem *sidebar = item(QStringLiteral("sidebar"));
        for (QQuickItem *up = sidebar; up; up = up->parentItem()) {
            if (auto *model = up->property("viewModel").value<HomeView *>())
                return model;
        }
        return nullptr;
    }

    bool signIn()
    {
        const auto done = runTask(app->auth().login(standIn.account().email, standIn.account().password));
        return done->finished && !done->error && app->auth().isLoggedIn();
    }

    bool connectAmp()
    {
        return scanAndConnect(app->ble(), *clock, windowFixtureAmpId)
            && app->ble().state().amp == AmpViewState::Loaded;
    }

    QString grab(const QString &name)
    {
        QTest::qWait(120);
        const QImage image = window()->grabWindow();
        const bool dark = app->environment().colorScheme() == ColorScheme::Dark;
        const QDir directory(ViewHarness::screenshotDirectory(QStringLiteral("app")));
        directory.mkpath(QStringLiteral("."));
        const QString path
            = directory.filePath(name + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        return image.save(path) ? path : QString();
    }
    // In the picture at `shot`, `frame` (a sheet's rounded frame) stands
    // apart from the window behind it, and just outside its top-left corner
    // the dimmed window shows, not a square band of the sheet's own frame.
    // The first failure, or an empty text.
    QString roundedFrameFailure(const QString &shot, const QQuickItem *frame) const
    {
        const QImage image(shot);
        if (image.isNull() || !frame)
            return QStringLiteral("no picture or no frame");
        const qreal scale = image.width() / qreal(window()->width());
        const QRectF edge(frame->mapToScene(QPointF(0, 0)), frame->size());
        const auto pixel = [&](QPointF at) { return image.pixelColor((at * scale).toPoint()); };
        const QColor outside = pixel(edge.topLeft() + QPointF(-3, 20));
        const QColor corner = pixel(edge.topLeft() + QPointF(1.5, 1.5));
        const QColor inside = pixel(edge.topLeft() + QPointF(20, 20));
        const auto distance = [](QColor a, QColor b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green())
                + std::abs(a.blue() - b.blue());
        };
        if (distance(inside, outside) <= 12)
            return QStringLiteral("the sheet does not stand apart from the window behind it");
        if (distance(corner, outside) >= distance(corner, inside))
            return QStringLiteral("the corner outside the sheet is the sheet's, not the window's");
        return {};
    }
};

inline QRectF sceneRect(const QQuickItem *item)
{
    return item->mapRectToScene(QRectF(QPointF(0, 0), item->size()));
}
