#pragma once

#include "Clock.h"
#include "ZozavCentralManaging.h"

#include <QObject>

#include <memory>

class BLELogStore;
class ObservableSettings;
class QQmlApplicationEngine;
class RecentTones;
class SystemColorScheme;
class UserToneStore;
class ViewEnvironment;
class ZozavBLEManager;
class ZozavSavedAmpStore;

// The application object: builds the long-lived services once, owns them for
// the life of the process and shows the main window.
class ZozavApp : public QObject
{
    Q_OBJECT
public:
    // What the application runs on: the clock and the Bluetooth central
    // (made on that clock).  The standard parts are the system clock and the
    // platform's Bluetooth; tests and the simulated amps give others.
    struct Parts
    {
        std::unique_ptr<Clock> clock;
        std::unique_ptr<ZozavCentralManaging> central;

        static Parts standard();
    };

    explicit ZozavApp(Parts parts = Parts::standard(), QObject *parent = nullptr);
    ~ZozavApp() override;

    // Sets the organisation and application names that QSettings,
    // QStandardPaths and the logging categories rely on.
    static void setUpIdentity();

    // Loads the main window; false when QML could not be loaded.
    bool showMainWindow();
    QQmlApplicationEngine &engine();
    ZozavBLEManager &ble() const { return *m_ble; }
    ViewEnvironment &environment() const { return *m_environment; }
    UserToneStore &userToneStore() const { return *m_userTones; }
    RecentTones &recentTones() const { return *m_recentTones; }

    static constexpr auto mainWindowUrl = "qrc:/Ampwright/App/Main.qml";

private:
    // Declared in the order of building; destroyed the other way round, the
    // engine (and every view) first.
    std::unique_ptr<Clock> m_clock;
    std::unique_ptr<ObservableSettings> m_settings;
    // Before the manager, whose sent-tone callback records into the recents.
    std::unique_ptr<UserToneStore> m_userTones;
    std::unique_ptr<RecentTones> m_recentTones;
    std::unique_ptr<ZozavSavedAmpStore> m_savedAmps;
    std::unique_ptr<BLELogStore> m_bleLog;
    std::unique_ptr<ZozavBLEManager> m_ble;
    std::unique_ptr<SystemColorScheme> m_colorScheme;
    std::unique_ptr<ViewEnvironment> m_environment;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
};
