#pragma once

#include <QObject>

#include <memory>

class QQmlApplicationEngine;
class SystemClock;

// The application object: builds the long-lived services once, owns them for
// the life of the process and shows the main window.
class ZozavApp : public QObject
{
    Q_OBJECT
public:
    explicit ZozavApp(QObject *parent = nullptr);
    ~ZozavApp() override;

    // Sets the organisation and application names that QSettings,
    // QStandardPaths and the logging categories rely on.
    static void setUpIdentity();

    // Loads the main window; false when QML could not be loaded.
    bool showMainWindow();
    QQmlApplicationEngine &engine();

    static constexpr auto mainWindowUrl = "qrc:/Ampwright/App/Main.qml";

private:
    std::unique_ptr<SystemClock> m_clock;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
