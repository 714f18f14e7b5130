#include "SimulatedAmpParts.h"
#include "ZozavApp.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQmlEngineExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

int main(int argc, char *argv[])
{
    ZozavApp::setUpIdentity();
    QApplication application(argc, argv);
    QCommandLineParser options;
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption simulatedAmp(QStringLiteral("simulated-amp"),
        QStringLiteral("Runs on simulated amps (one of each model) instead of Bluetooth."));
    options.addOption(simulatedAmp);
    options.process(application);

    ZozavApp app(options.isSet(simulatedAmp) ? simulatedAmpParts() : ZozavApp::Parts::standard());
    if (!app.showMainWindow())
        return 1;
    return QApplication::exec();
}
