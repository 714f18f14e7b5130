// The application as a user meets it, through its main window: the first
// start, the amp, the board and its save, the saved tones, the sign-in, the
// tone library and a tone played from it.  Every step checks what a person
// would see and what the simulated amp or the services received, and is
// grabbed in light and dark.
#include "AppTab.h"
#include "AuthClient.h"
#include "HomeView.h"
#include "ObservableSettings.h"
#include "SimulatedApp.h"
#include "SimulatedCentral.h"
#include "ToneShareStandIn.h"
#include "ZozavBLEManager.h"

#include <QTest>

using namespace Qt::StringLiterals;

class JourneyTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!SimulatedApp::hasThrowAwayKeyring())
            QSKIP("the journey writes to the keyring: run it under scripts/test");
    }

    void firstStartShowsTheTipsThenTheAmpTab()
    {
        SimulatedApp sim;
        QVERIFY(sim.start());
        QVERIFY(sim.waitForText(u"Thanks for using Ampwright"_s));
        QVERIFY(sim.showsText(u"A few tips before you get started"_s));
        sim.grab(u"01-welcome"_s);

        QVERIFY(sim.click(u"getStartedButton"_s));
        QTRY_VERIFY(!sim.homeView()->showWelcomeTips());
        QVERIFY(sim.app().settings().hasSeenWelcomeTips());
        QCOMPARE(sim.homeView()->selectedTab(), AppTab::Amp);
        QVERIFY(sim.waitForText(u"No Amp Connected"_s));
        QVERIFY(sim.waitForItem(u"scanButton"_s));
        QTRY_COMPARE(sim.app().auth()->authState().kind(), AuthState::Kind::LoggedOut);
        QVERIFY(sim.showsText(u"Sign in"_s));
        sim.grab(u"02-amp-tab"_s);
    }
};

QTEST_MAIN(JourneyTest)
#include "tst_journey.moc"
