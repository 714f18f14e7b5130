// The tone browser's views drawn through the view harness in light and dark:
// each loads without a QML warning, shows its texts, and is grabbed to
// build/screenshots/browser/ to be looked at.
#include "BrowserFixture.h"
#include "TonesStore.h"
#include "ViewHarness.h"

#include <QLinearGradient>
#include <QPainter>
#include <QQmlEngineExtensionPlugin>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString browserQml = u"qrc:/Ampwright/Browser/"_s;

// One appearance: the services, a harness, the appearance of the data row.
struct Screen
{
    BrowserFixture fixture;
    ViewHarness harness { fixture.environment, u"browser"_s };

    Screen()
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
    bool hides(const QString &text) const { return !harness.visibleTexts().contains(text); }
};

// A picture as a host would have loaded it.
QImage artwork()
{
    QImage image(320, 240, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 320, 240);
    gradient.setColorAt(0, QColor(0xf2, 0x8c, 0x28));
    gradient.setColorAt(1, QColor(0x6a, 0x1b, 0x9a));
    painter.fillRect(image.rect(), gradient);
    painter.setPen(QPen(Qt::white, 6));
    painter.drawEllipse(QPoint(160, 120), 60, 60);
    return image;
}

CloudTone cardTone(const BrowserFixture &f, const QString &name, bool liked = false)
{
    CloudTone tone = f.listedTone(0);
    tone.name = name;
    tone.userLiked = liked;
    tone.creator.userprofile.fullName = u"Ada Strings"_s;
    return tone;
}

const QByteArray cardHost = R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

Item {
    id: host
    required property ViewEnvironment environment
    property var tone
    property var image
    property bool selected: false
    property alias card: card
    implicitHeight: card.implicitHeight
    ToneCard {
        id: card
        width: 250
        anchors.centerIn: parent
        environment: host.environment
        tone: host.tone
        image: host.image
        isSelected: host.selected
        hasInfoAction: true
        hasLikeAction: true
    }
}
)";

const QByteArray skeletonHost = R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

Item {
    id: host
    required property ViewEnvironment environment
    ToneCardSkeleton {
        width: 250
        height: implicitHeight
        anchors.centerIn: parent
        environment: host.environment
    }
}
)";

} // namespace

class TestBrowserScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();

    void header();
    void tonesView();
    void cards_data();
    void cards();
    void hoveredCard();
    void skeleton();
};

void TestBrowserScreens::initTestCase_data()
{
    QTest::addColumn<ColorScheme>("scheme");
    QTest::newRow("light") << ColorScheme::Light;
    QTest::newRow("dark") << ColorScheme::Dark;
}

void TestBrowserScreens::initTestCase()
{
    ViewHarness::useSoftwareSceneGraph();
}

void TestBrowserScreens::init()
{
    ViewHarness::failOnWarnings();
}

void TestBrowserScreens::header()
{
    Screen s;
    QVERIFY(s.harness.show(browserQml + u"TonesHeader.qml"_s, {}, QSize(760, 0), 0));
    QVERIFY(s.shows({ u"Tones"_s, u"Browse"_s, u"Favorites"_s, u"My Tones"_s, u"Recent"_s }));
    QVERIFY(s.harness.findItem(u"clearSearch"_s));
    QVERIFY(!s.harness.findItem(u"clearSearch"_s)->isVisible());
    QVERIFY(!s.harness.grab(u"header-browse"_s).isEmpty());

    s.fixture.store->setSource(ToneSource::Favorites);
    s.fixture.store->setSearchText(u"warm crunch"_s);
    s.harness.settle();
    QCOMPARE(s.harness.findItem(u"searchField"_s)->property("text").toString(), u"warm crunch"_s);
    QVERIFY(s.harness.findItem(u"clearSearch"_s)->isVisible());
    QVERIFY(!s.harness.grab(u"header-favorites-text"_s).isEmpty());
}

void TestBrowserScreens::tonesView()
{
    Screen s;
    s.fixture.store->setIsLoading(false);
    s.fixture.store->setPageCache({ { 1, ToneCachedPage {} } });
    QVERIFY(s.harness.show(browserQml + u"TonesView.qml"_s, {}, QSize(900, 560), 0));
    QVERIFY(s.shows({ u"Tones"_s }));
    QVERIFY(s.harness.findItem(u"tonesContent"_s));
    QVERIFY(s.harness.findItem(u"drawerLayer"_s));
    QVERIFY(!s.harness.grab(u"tones-view-empty"_s).isEmpty());
}

void TestBrowserScreens::cards_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("liked");
    QTest::addColumn<bool>("selected");
    QTest::newRow("picture") << u"card-picture"_s << u"picture"_s << false << false;
    QTest::newRow("placeholder") << u"card-placeholder"_s << u"placeholder"_s << false << false;
    QTest::newRow("category") << u"card-category"_s << u"category"_s << false << false;
    QTest::newRow("liked") << u"card-liked"_s << u"picture"_s << true << false;
    QTest::newRow("selected") << u"card-selected"_s << u"picture"_s << false << true;
    QTest::newRow("long name") << u"card-long-name"_s << u"long"_s << true << false;
}

void TestBrowserScreens::cards()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, liked);
    QFETCH(bool, selected);
    Screen s;
    CloudTone tone = cardTone(s.fixture,
        kind == u"long"_s ? u"An Extremely Long Tone Name That Cannot Fit On One Line"_s : u"Glassy Clean"_s,
        liked);
    QVariant image;
    if (kind == u"picture"_s || kind == u"long"_s) {
        image = artwork();
    } else if (kind == u"placeholder"_s) {
        // An address of the stand-in that has no picture.
        QUrl missing = s.fixture.standIn.contentBaseUrl();
        missing.setPath(missing.path() + u"/images/missing.png"_s);
        tone.imageUrl = missing.toString();
        tone.thumbUrl.reset();
    } else {
        tone.imageUrl.reset();
        tone.thumbUrl.reset();
    }
    QVERIFY(s.harness.showSource(cardHost,
        { { u"tone"_s, QVariant::fromValue(tone) }, { u"image"_s, image }, { u"selected"_s, selected } },
        QSize(300, 0)));
    s.harness.settle(200);
    QVERIFY(s.shows({ tone.name, u"Ada Strings"_s }));
    QVERIFY(s.hides(u"ToneShare"_s));
    QVERIFY(!s.harness.grab(name).isEmpty());
}

void TestBrowserScreens::hoveredCard()
{
    Screen s;
    QVERIFY(s.harness.showSource(cardHost,
        { { u"tone"_s, QVariant::fromValue(cardTone(s.fixture, u"Glassy Clean"_s)) },
            { u"image"_s, artwork() } },
        QSize(300, 0)));
    QObject *card = s.harness.view()->property("card").value<QObject *>();
    QVERIFY(card);
    QObject *model = card->property("viewModel").value<QObject *>();
    model->setProperty("isHovered", true);
    model->setProperty("badgeHovered", true);
    s.harness.settle(250);
    QVERIFY(s.shows({ u"ToneShare"_s }));
    QVERIFY(s.harness.findItem(u"toneCardInfo"_s)->isEnabled());
    QVERIFY(!s.harness.grab(u"card-hovered-tooltip"_s).isEmpty());
}

void TestBrowserScreens::skeleton()
{
    Screen s;
    QVERIFY(s.harness.showSource(skeletonHost, {}, QSize(300, 300)));
    QVERIFY(!s.harness.grab(u"card-skeleton"_s).isEmpty());
}

QTEST_MAIN(TestBrowserScreens)
#include "tst_browserscreens.moc"
