#include "ZozavApp.h"

#include <QApplication>
#include <QQmlEngineExtensionPlugin>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

int main(int argc, char *argv[])
{
    ZozavApp::setUpIdentity();
    QApplication application(argc, argv);
    ZozavApp app;
    if (!app.showMainWindow())
        return 1;
    return QApplication::exec();
}
