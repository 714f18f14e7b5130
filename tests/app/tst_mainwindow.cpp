#include "TestSettings.h"
#include "ZozavApp.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

namespace {
QStringList g_warnings;
QtMessageHandler g_previous = nullptr;

void collectWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << message;
    if (g_previous)
        g_previous(type, context, message);
}
} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT
private slots:
    void loadsWithoutQmlWarnings()
    {
        TestSettings settings;
        g_previous = qInstallMessageHandler(collectWarnings);
        {
            ZozavApp app;
            QList<QQmlError> engineWarnings;
            connect(&app.engine(), &QQmlApplicationEngine::warnings, this,
                [&](const QList<QQmlError> &w) { engineWarnings << w; });
            QVERIFY(app.showMainWindow());
            auto *window = qobject_cast<QQuickWindow *>(app.engine().rootObjects().constFirst());
            QVERIFY(window);
            QVERIFY(QTest::qWaitForWindowExposed(window));
            QCOMPARE(window->title(), QStringLiteral("Ampwright"));
            QTest::qWait(50);
            for (const auto &error : engineWarnings)
                g_warnings << error.toString();
        }
        qInstallMessageHandler(g_previous);
        QVERIFY2(g_warnings.isEmpty(), qPrintable(g_warnings.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
