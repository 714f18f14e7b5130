// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppLogging.h"
#include "AppTranslator.h"
#include "DesktopIntegration.h"
#include "ProcessEnvironment.h"
#include "RendererChoice.h"
#include "SimulatedAmpParts.h"
#include "SingleInstance.h"
#include "ZozavApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>

#include <atomic>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

int main(int argc, char *argv[])
{
    // Started before identity, renderer and application set-up, so the logged first-frame time
    // covers the whole launch, not just the window.
    QElapsedTimer launch;
    launch.start();
    // Must run before the application object is made, since QSettings and the data folder below
    // depend on these names.
    ZozavApp::setUpIdentity();
    RendererChoice::apply(processEnvironment());
    QApplication application(argc, argv);
    const AppTranslator translator { QLocale() };
    QCommandLineParser options;
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption simulatedAmp(QStringLiteral("simulated-amp"),
        QCoreApplication::translate(
            "main", "Runs on simulated amps (one of each model) instead of Bluetooth."));
    options.addOption(simulatedAmp);
    // Handles --help and --version here, which print and end the process before any
    // single-instance check or service is built.
    options.process(application);

    // Once per user and data folder: a further start hands over to the
    // running copy and ends here, before it builds anything.
    SingleInstance instance(SingleInstance::applicationDataFolder());
    // Only the first copy goes on; a handed-over start exits with 0, and one the running copy
    // never answers exits with 1.
    switch (instance.start(qEnvironmentVariable(DesktopIntegration::activationTokenVariable))) {
    case SingleInstance::Start::First:
        break;
    case SingleInstance::Start::HandedOver:
        return 0;
    case SingleInstance::Start::Unanswered:
        return 1;
    }

    ZozavApp app(options.isSet(simulatedAmp) ? simulatedAmpParts() : ZozavApp::Parts::standard());
    QObject::connect(&instance, &SingleInstance::activationRequested, &app.desktop(),
        &DesktopIntegration::bringMainWindowForward);
    // A main window whose QML failed to load ends the process with 1 before the event loop starts.
    if (!app.showMainWindow())
        return 1;
    // How long a launch takes to show something, for whoever measures it.
    if (auto *window = qobject_cast<QQuickWindow *>(app.engine().rootObjects().value(0))) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [&launch] {
                // frameSwapped comes from the render thread on every frame, so the static atomic
                // flag makes only the first swap log; later frames find it already true.
                static std::atomic_bool logged = false;
                if (!logged.exchange(true))
                    qCInfo(lcApp, "first frame of the main window after %lld ms", launch.elapsed());
            },
            Qt::DirectConnection);
    }
    return QApplication::exec();
}
