// The Tones screen's content and drawers drawn through the view harness in
// light and dark, failing on any QML warning, each grabbed to
// build/screenshots/browser/.  Each picture also checks the texts it shows.
#include "ToneBrowserFixture.h"
#include "TonesContent.h"
#include "ViewHarness.h"

#include <QQmlEngineExtensionPlugin>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

const QSize screenSize(900, 600);

QString browserView(const QString &file)
{
    return u"qrc:/Ampwright/Browser/"_s + file;
}

// One appearance of the screen over the tone browser's services.
struct Screen
{
    explicit Screen(bool signIn = true)
        : fixture(70, signIn)
    {
        QFETCH_GLOBAL(ColorScheme, scheme);
        harness.setAppearance(scheme);
    }

    bool shows(const QStringList &texts) const
    {
        const QStringList shown = harness.visibleTexts();
        for (const QString &text : texts) {
            if (!shown.contains(text)) {
                qWarning().noquote() << "missing" << text << "among" << shown;
                return false;
            }
        }
        return true;
    }
    // Lets queued view-model updates and the views follow.
    void settle(int ms = 120) { harness.settle(ms); }

    ToneBrowserFixture fixture;
    ViewHarness harness { fixture.environment, u"browser"_s };
};

} // namespace

class TestTonesScreen : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();

    void contentPanels_data();
    void contentPanels();
    void signedOutLinksSwitchTheSource();
    void pageBar_data();
    void pageBar();
};

void TestTonesScreen::initTestCase_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::Light;
    QTest::newRow("dark") << ColorScheme::Dark;
}

void TestTonesScreen::initTestCase()
{
    ViewHarness::useSoftwareSceneGraph();
}

void TestTonesScreen::init()
{
    ViewHarness::failOnWarnings();
}

void TestTonesScreen::contentPanels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("source");
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("signed out") << u"content-signed-out"_s << int(ToneSource::Browse) << false << QString()
                                << QString()
                                << QStringList { u"Sign In to Browse ToneShare"_s, u"Sign In"_s };
    QTest::newRow("error") << u"content-error"_s << int(ToneSource::Browse) << true
                           << u"Zozav API is experiencing downtime."_s << QString()
                           << QStringList { u"Failed to Load"_s, u"Zozav API is experiencing downtime."_s,
                                  u"Retry"_s };
    QTest::newRow("search miss") << u"content-search-miss"_s << int(ToneSource::Browse) << true << QString()
                                 << u"fuzz"_s
                                 << QStringList { u"No Results for \u201Cfuzz\u201D"_s,
                                        u"Check the spelling or try a new search."_s };
    QTest::newRow("no favourites") << u"content-no-favorites"_s << int(ToneSource::Favorites) << true
                                   << QString() << QString()
                                   << QStringList { u"No Favorites"_s,
                                          u"Tap the heart on any tone to save it as a favorite."_s,
                                          u"Refresh"_s };
    QTest::newRow("favourites search miss")
        << u"content-favorites-no-matches"_s << int(ToneSource::Favorites) << true << QString() << u"fuzz"_s
        << QStringList { u"No Matches"_s, u"No favorites match your search"_s };
    QTest::newRow("no uploads") << u"content-no-uploads"_s << int(ToneSource::MyTones) << true << QString()
                                << QString()
                                << QStringList { u"No ToneShare Tones"_s, u"Refresh"_s, u"tap"_s };
    QTest::newRow("no recents") << u"content-no-recents"_s << int(ToneSource::Recent) << true << QString()
                                << QString()
                                << QStringList { u"No Recent Tones"_s,
                                       u"Tones you've sent to Zozav will appear here"_s };
    QTest::newRow("recent search miss")
        << u"content-recent-no-matches"_s << int(ToneSource::Recent) << true << QString() << u"fuzz"_s
        << QStringList { u"No Matches"_s, u"No recent tones match your search"_s };
}

void TestTonesScreen::contentPanels()
{
    QFETCH(QString, name);
    QFETCH(int, source);
    QFETCH(bool, signedIn);
    QFETCH(QString, error);
    QFETCH(QString, search);
    QFETCH(QStringList, texts);
    Screen s(signedIn);
    ToneBrowserFixture &f = s.fixture;
    if (source != int(ToneSource::Browse)) {
        f.switchTo(ToneSource::Value(source));
        QVERIFY(f.settle());
    }
    f.store->setSearchText(search);
    f.store->cancelTasks();
    f.store->setTones({});
    f.store->setIsLoading(false);
    f.store->setError(error.isEmpty() ? std::nullopt : std::optional(error));
    QVERIFY(s.harness.show(browserView(u"TonesContent.qml"_s), {}, screenSize, 0));
    s.settle();
    QVERIFY(s.shows(texts));
    QVERIFY(!s.harness.grab(name).isEmpty());
}

void TestTonesScreen::signedOutLinksSwitchTheSource()
{
    Screen s(false);
    s.fixture.store->setIsLoading(false);
    QVERIFY(s.harness.show(browserView(u"TonesContent.qml"_s), {}, screenSize, 0));
    s.settle();
    QQuickItem *links = s.harness.findItem(u"signedOutLinks"_s);
    QVERIFY(links);
    QCOMPARE(links->property("textFormat").toInt(), 4); // Text.StyledText
    // The link's own handler switches the source; nothing is opened.
    QMetaObject::invokeMethod(links, "linkActivated", Q_ARG(QString, u"mytones"_s));
    QCOMPARE(s.fixture.store->source(), ToneSource(ToneSource::MyTones));
}

void TestTonesScreen::pageBar_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("loading");
    QTest::addColumn<bool>("hasMore");
    QTest::newRow("page 1") << u"pagebar-page-1"_s << 1 << false << true;
    QTest::newRow("loading") << u"pagebar-loading"_s << 4 << true << true;
    QTest::newRow("last page") << u"pagebar-last-page"_s << 10 << false << false;
}

void TestTonesScreen::pageBar()
{
    QFETCH(QString, name);
    QFETCH(int, page);
    QFETCH(bool, loading);
    QFETCH(bool, hasMore);
    Screen s;
    ToneBrowserFixture &f = s.fixture;
    f.store->setPage(page);
    f.store->setHasMore(hasMore);
    f.store->setIsLoading(loading);
    QVERIFY(s.harness.show(browserView(u"TonesPaginationControls.qml"_s), {}, QSize(600, 0), 0));
    s.settle();
    QVERIFY(s.shows({ u"Page %1"_s.arg(page) }));
    QCOMPARE(s.harness.findItem(u"firstPageButton"_s)->isEnabled(), page > 1 && !loading);
    QCOMPARE(s.harness.findItem(u"nextPageButton"_s)->isEnabled(), hasMore && !loading);
    QCOMPARE(s.harness.findItem(u"pageSpinner"_s)->isVisible(), loading);
    QVERIFY(s.harness.findItem(u"pageLabel"_s)->width() >= 72);
    QVERIFY(!s.harness.grab(name).isEmpty());
}

QTEST_MAIN(TestTonesScreen)
#include "tst_tonesscreen.moc"
