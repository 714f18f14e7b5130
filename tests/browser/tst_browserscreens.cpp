// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone browser's views drawn through the view harness in light and dark:
// each loads without a QML warning, shows its texts, and is grabbed to
// build/screenshots/browser/ to be looked at.
#include "DrawerToneDetail.h"
#include "OtherProgramLock.h"
#include "ScreenSuite.h"
#include "ShownScreen.h"
#include "SimulatedAmp.h"
#include "TextContrast.h"
#include "ToneArtworkFrames.h"
#include "ToneBrowserFixture.h"
#include "ToneCardContainer.h"
#include "ToneGridColumns.h"
#include "TonesGridContent.h"
#include "TonesStore.h"
#include "TonesStoreWriter.h"
#include "UserToneDetailDrawer.h"
#include "ViewHarness.h"

#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QQmlEngineExtensionPlugin>
#include <QRegularExpression>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Ampwright_BrowserPlugin)

using namespace Qt::StringLiterals;

namespace {

// Resource prefix of the browser's QML files; the tests append a file name to it for show().
const QString browserQml = u"qrc:/Ampwright/Browser/"_s;

// One appearance: the services, a harness, the appearance of the data row.
struct Screen : ShownScreen<ToneBrowserFixture>
{
    // Every test builds its own Screen, so nothing of the services or the harness carries over
    // from one test to the next.
    Screen()
        : ShownScreen(u"browser"_s, 30, AccountAtStart::Restoring)
    {
    }
};

// A picture as a host would have loaded it.
QImage artwork()
{
    // A picture drawn here, so a card can show artwork without a download: a diagonal gradient
    // with a white ring in the middle.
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

// Starts from the first listed tone, so every field but name, liking and creator is as a real
// listing gives it; the creator's name is fixed so the tests can look for it.
CloudTone cardTone(const ToneBrowserFixture &f, const QString &name, bool liked = false)
{
    CloudTone tone = f.listedTone(0);
    tone.name = name;
    tone.userLiked = liked;
    tone.creator.userprofile.fullName = u"Ada Strings"_s;
    return tone;
}

// Hosts one card, 250 wide and centred; the card alias lets a test reach the ToneCard through the
// view's "card" property, and the host takes its height from the card.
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

// A selected card as wide as the test says.
const QByteArray selectedCardHost = R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

Item {
    id: host
    required property ViewEnvironment environment
    property var tone
    property var image
    property real cardWidth
    property alias card: card
    implicitHeight: card.implicitHeight + 24
    ToneCard {
        id: card
        width: host.cardWidth
        anchors.centerIn: parent
        environment: host.environment
        tone: host.tone
        image: host.image
        isSelected: true
        hasInfoAction: true
        hasLikeAction: true
    }
}
)";

// The loading skeleton of a card, as wide as a real card above, with no tone at all.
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

// The drawer is named "drawer" so findItem reaches its view model; it is 308 wide with 16 each
// side, so 340 in all, and the host's height adds the 32 of the margins.
const QByteArray drawerHost = R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

Item {
    id: host
    required property ViewEnvironment environment
    property var tone
    implicitHeight: drawer.implicitHeight + 32
    DrawerToneDetail {
        id: drawer
        objectName: "drawer"
        x: 16
        y: 16
        width: 308
        environment: host.environment
        tone: host.tone
    }
}
)";

// The TonesView with a drawer that carries a name; the test below looks the drawer up by that name
// to see that a second tone gets a new instance.
const QByteArray screenWithDrawer = R"(
import QtQuick
import Ampwright.AmpViews
import Ampwright.Browser

TonesView {
    id: screen
    cloudDrawer: Component {
        Rectangle {
            objectName: "cloudDrawer"
            property var tone
            color: Theme.controlColor("Window")
            DrawerToneDetail {
                x: 16
                y: 16
                width: parent.width - 32
                environment: screen.environment
                tone: parent.tone
            }
        }
    }
}
)";

// Address of the simulated amp that the drawer tests add and connect to.
const QString ampId = u"C0:FF:EE:00:00:40"_s;

} // namespace

class TestBrowserScreens : public ScreenSuite
{
    Q_OBJECT

private slots:

    void header();
    void tonesView();
    void tonesViewWithDrawer();
    void pageOfArtwork();
    void cards_data();
    void cards();
    void hoveredCard();
    void namesThatReorderText();
    void selectedCardHovered();
    void skeleton();
    void drawer();
    void drawerActions();
    void drawerArtworkFrame();
    void gridSendError();
    void savedToneDrawerSendError();
    void aCardBeingFetchedShowsBusy();
    void heartsOfBothCardsAlike();
    void editOnZozavReads();
    void savedTonesThatCannotOpen();
    void refusedHeartAndSave();
};

void TestBrowserScreens::header()
{
    Screen s;
    // The clear button is looked up, and must exist, while it is hidden.
    QVERIFY(s.harness.show(browserQml + u"TonesHeader.qml"_s, {}, QSize(760, 0), 0));
    QVERIFY(s.shows({ u"Tones"_s, u"Browse"_s, u"Favorites"_s, u"My Tones"_s, u"Recent"_s }));
    QVERIFY(s.harness.findItem(u"clearSearch"_s));
    QVERIFY(!s.harness.findItem(u"clearSearch"_s)->isVisible());
    QVERIFY(!s.harness.grab(u"header-browse"_s).isEmpty());

    // The segments keep their places whichever is chosen (in bold).
    const auto segmentEdges = [&] {
        QList<qreal> edges;
        for (int index = 0; index < 4; ++index) {
            const QQuickItem *segment = s.harness.findItem(u"sourceSegment"_s + QString::number(index));
            edges << segment->x() << segment->x() + segment->width();
        }
        return edges;
    };
    const QList<qreal> edges = segmentEdges();
    // Each choice of source makes its label bold; the edges must stay exactly those measured under
    // Browse.
    for (const ToneSource source : { ToneSource::Favorites, ToneSource::MyTones, ToneSource::Recent }) {
        s.fixture.write().setSource(source);
        s.harness.settle();
        QCOMPARE(segmentEdges(), edges);
    }

    s.fixture.write().setSource(ToneSource::Favorites);
    // Typed text in the search field makes its clear button appear.
    s.fixture.write().setSearchText(u"warm crunch"_s);
    s.harness.settle();
    QCOMPARE(s.harness.findItem(u"searchField"_s)->property("text").toString(), u"warm crunch"_s);
    QVERIFY(s.harness.findItem(u"clearSearch"_s)->isVisible());
    QVERIFY(!s.harness.grab(u"header-favorites-text"_s).isEmpty());
}

void TestBrowserScreens::tonesView()
{
    Screen s;
    // Nothing loading and page 1 cached with no tones: the view draws its empty state.
    s.fixture.write().setIsLoading(false);
    s.fixture.write().setPageCache({ { 1, ToneCachedPage {} } });
    QVERIFY(s.harness.show(browserQml + u"TonesView.qml"_s, {}, QSize(900, 560), 0));
    QVERIFY(s.shows({ u"Tones"_s }));
    QVERIFY(s.harness.findItem(u"tonesContent"_s));
    QVERIFY(s.harness.findItem(u"drawerLayer"_s));
    QVERIFY(!s.harness.grab(u"tones-view-empty"_s).isEmpty());
}

void TestBrowserScreens::tonesViewWithDrawer()
{
    Screen s;
    s.fixture.write().setIsLoading(false);
    s.fixture.write().setPageCache({ { 1, ToneCachedPage {} } });
    QVERIFY(s.harness.showSource(screenWithDrawer, {}, QSize(900, 760), 0));
    // With nothing selected, the host of the drawer is hidden.
    QVERIFY(!s.harness.findItem(u"cloudDrawerHost"_s)->isVisible());
    const CloudTone first = s.fixture.listedTone(0);
    s.fixture.store->toggleSelection(first);
    // A longer settle than after most steps, for the drawer to come in.
    s.harness.settle(600);
    QVERIFY(s.harness.findItem(u"cloudDrawerHost"_s)->isVisible());
    QVERIFY(s.shows({ first.name }));
    QQuickItem *drawer = s.harness.findItem(u"cloudDrawer"_s);
    // Another tone: a drawer of its own.
    const CloudTone second = s.fixture.listedTone(1);
    s.fixture.store->toggleSelection(second);
    s.harness.settle(200);
    QVERIFY(s.shows({ second.name }));
    // A new drawer object, not the first one with its tone swapped.
    QVERIFY(s.harness.findItem(u"cloudDrawer"_s) != drawer);
    QVERIFY(!s.harness.grab(u"tones-view-drawer"_s).isEmpty());
    // Clearing the selection hides the host once more.
    s.fixture.store->clearSelection();
    s.harness.settle(600);
    QVERIFY(!s.harness.findItem(u"cloudDrawerHost"_s)->isVisible());
}

// A page of large pictures as the page loader warmed them, decoded for the
// cards' frames.
void TestBrowserScreens::pageOfArtwork()
{
    Screen s;
    QVERIFY(s.fixture.signIn());
    // The pictures are served 600 wide, larger than any card frame.
    s.fixture.standIn->library().setPictureEdge(600);
    const auto loaded = runTask(s.fixture.store->loadPage(1));
    QVERIFY(loaded->finished);
    // settle waits until no page load remains and the store is idle, so the warm-up of the
    // pictures has finished.
    QVERIFY(s.fixture.settle());
    QVERIFY(!s.fixture.store->pageImages().isEmpty());
    for (const QString &key : s.fixture.store->pageImages().keys()) {
        const std::optional<QImage> picture = s.fixture.images->memoryImage(key);
        // Each picture in the memory cache was decoded narrower than the 600 it was served at.
        QVERIFY(picture && picture->width() < 600);
    }
    QVERIFY(s.harness.show(browserQml + u"TonesView.qml"_s, {}, QSize(900, 560), 0));
    s.harness.settle(300);
    // The view is shown only after the page is in, so the first tone's name appears at once.
    QVERIFY(s.shows({ s.fixture.store->tones().constFirst().name }));
    QVERIFY(!s.harness.grab(u"tones-view-page"_s).isEmpty());
}

void TestBrowserScreens::cards_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("liked");
    QTest::addColumn<bool>("selected");
    // kind picks the picture: a drawn one, an address that gives nothing, or no address at all;
    // "long" is a drawn picture with a name too long for one line.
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
        QUrl missing = s.fixture.standIn->contentBaseUrl();
        missing.setPath(missing.path() + u"/images/missing.png"_s);
        tone.imageUrl = missing.toString();
        // With no thumbnail, only the failing address is tried.
        tone.thumbUrl.reset();
    } else {
        // Neither address: the card has only the tone's category to show.
        tone.imageUrl.reset();
        tone.thumbUrl.reset();
    }
    QVERIFY(s.harness.showSource(cardHost,
        { { u"tone"_s, QVariant::fromValue(tone) }, { u"image"_s, image }, { u"selected"_s, selected } },
        QSize(300, 0)));
    s.harness.settle(200);
    QVERIFY(s.shows({ tone.name, u"Ada Strings"_s }));
    // The "ToneShare" tooltip shows only under the pointer; hoveredCard checks the opposite case.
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
    // Hover is set on the card's view model, not by moving the pointer, so the badge's tooltip
    // shows at once.
    QObject *model = card->property("viewModel").value<QObject *>();
    model->setProperty("isHovered", true);
    model->setProperty("badgeHovered", true);
    s.harness.settle(250);
    QVERIFY(s.shows({ u"ToneShare"_s }));
    // The info action stays enabled while hovered.
    QVERIFY(s.harness.findItem(u"toneCardInfo"_s)->isEnabled());
    QVERIFY(!s.harness.grab(u"card-hovered-tooltip"_s).isEmpty());
}

// A name and a creator holding directional overrides: each shows isolated,
// so "by" and the rest of the card stay where they are.
void TestBrowserScreens::namesThatReorderText()
{
    Screen s;
    // U+202E (right-to-left override) would turn the text after it around and drag the rest of the
    // line along.
    CloudTone tone = cardTone(s.fixture, u"Lead \u202E12 live"_s);
    tone.creator.userprofile.fullName = u"Ada \u202EStrings"_s;
    QVERIFY(s.harness.showSource(
        cardHost, { { u"tone"_s, QVariant::fromValue(tone) }, { u"image"_s, artwork() } }, QSize(300, 0)));
    s.harness.settle(200);
    // Each shown name comes wrapped in U+2068 and U+2069 (first-strong isolate and its pop), which
    // confines the override to the name.
    QVERIFY(s.shows({ u"\u2068Lead \u202E12 live\u2069"_s, u"\u2068Ada \u202EStrings\u2069"_s }));
    QVERIFY(!s.harness.grab(u"card-names-that-reorder"_s).isEmpty());

    // The drawer starts from an empty payload cache, so it fetches the tone's details.
    CloudTone::payloadCache().clear();
    QVERIFY(s.harness.showSource(
        drawerHost, { { u"tone"_s, QVariant::fromValue(tone) } }, QSize(340 + 32, 500), 0));
    s.harness.settle(300);
    // "by" sits outside the isolate, so it keeps its place before the creator's name.
    QVERIFY(s.shows({ u"\u2068Lead \u202E12 live\u2069"_s, u"by \u2068Ada \u202EStrings\u2069"_s }));
    QVERIFY(!s.harness.grab(u"drawer-names-that-reorder"_s).isEmpty());

    // Within a message, the words after the name keep their order.
    s.fixture.central->addAmp(ampId, u"Zozav 2"_s);
    QVERIFY(s.fixture.connectTo(ampId));
    Result<UserTone> created
        = UserTone::create(u"Broken \u202ELead"_s, ZozavTonePayload(), u"Twin"_s, s.fixture.clock);
    QVERIFY(created);
    UserTone broken = *created;
    // The tone is created from a valid payload, then given JSON that does not read as a tone
    // before it is stored.
    broken.payloadJSON = "{\"not\": \"a tone\"}";
    QVERIFY(s.fixture.userTones->insert(broken));
    QVERIFY(s.harness.show(browserQml + u"UserToneDetailDrawer.qml"_s,
        { { u"userTone"_s, QVariant::fromValue(broken) } }, QSize(340, 560), 0));
    s.harness.settle(300);
    // Set before the click: QTest both silences this exact warning and fails the test if it never
    // comes; the id is written without braces.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(u"The saved tone \"Broken \u202ELead\" (%1) does not read as a tone; not sent"_s.arg(
            broken.id.toString(QUuid::WithoutBraces))));
    ViewHarness::click(s.harness.findItem(u"sendToAmpButton"_s));
    s.harness.settle(300);
    // The name is isolated inside the curly quotes, so the words after it keep their order.
    QVERIFY(s.shows({ u"The saved tone \u201c\u2068Broken \u202ELead\u2069\u201d does not read as a tone and "
                      u"was not sent."_s }));
    QVERIFY(!s.harness.grab(u"saved-tone-drawer-name-that-reorders"_s).isEmpty());
}

// The amp's tone under the pointer, as wide as a card of a grid of three
// columns: its glow and shadow grow with it, without a seam across them.
void TestBrowserScreens::selectedCardHovered()
{
    Screen s;
    // A card as wide as one of the columns of an 800-wide grid.
    const qreal width = ToneGridColumns::forWidth(800).itemWidth;
    // The width must have a fraction, the case in which a seam across the glow could appear.
    QVERIFY(width != std::floor(width));
    QVERIFY(s.harness.showSource(selectedCardHost,
        { { u"tone"_s, QVariant::fromValue(cardTone(s.fixture, u"Glassy Clean"_s)) },
            { u"image"_s, artwork() }, { u"cardWidth"_s, width } },
        QSize(320, 0)));
    auto *card = s.harness.view()->property("card").value<QQuickItem *>();
    QVERIFY(card);
    auto *shell = qobject_cast<QQuickItem *>(card->findChild<ToneCardContainer *>()->parent());
    QVERIFY(shell);
    // The pointer starts at a corner of the window, so the move onto the card enters it from
    // outside.
    QTest::mouseMove(s.harness.window(), QPoint(1, 1));
    QTest::mouseMove(s.harness.window(), card->mapToScene(QPointF(card->width() / 2, 40)).toPoint());
    // The grab waits until the hover scale has been reached.
    QTRY_COMPARE(shell->scale(), ToneCardContainer::hoverScale);
    const QString path = s.harness.grab(u"card-selected-hovered"_s);
    QVERIFY(!path.isEmpty());

    // Along the glow just outside the card's edges the shade changes only
    // slowly (the window's gradient, the rounded corners): a seam is a pixel
    // lighter or darker than both its neighbours along the edge.
    const QImage shot(path);
    // The grab is in device pixels, so scene coordinates are multiplied by the ratio.
    const qreal ratio = s.harness.window()->effectiveDevicePixelRatio();
    const QRect edges = QRectF(shell->mapToScene(QPointF(0, 0)) * ratio,
        shell->mapToScene(QPointF(shell->width(), shell->height())) * ratio)
                            .toRect();
    // The largest second difference along a line of count pixels from `from`: |2·c(at) − c(before)
    // − c(after)| over all three channels. A steady ramp 100, 101, 102 gives 0; a seam 100, 104,
    // 100 gives 8. On a tie, the earlier place is kept.
    const auto roughness = [&](QPoint from, QPoint step, int count) {
        const auto channel = [&](QPoint at, int c) {
            const QRgb pixel = shot.pixel(at);
            return c == 0 ? qRed(pixel) : c == 1 ? qGreen(pixel) : qBlue(pixel);
        };
        std::pair<int, QPoint> roughest { 0, from };
        // at runs from the second pixel to the next to last, so count − 2 places are checked and
        // both neighbours of each lie on the line.
        for (QPoint at = from + step; count-- > 2; at += step) {
            for (int c = 0; c < 3; ++c) {
                const int bend = std::abs(2 * channel(at, c) - channel(at - step, c) - channel(at + step, c));
                roughest = std::max(roughest, std::pair { bend, at },
                    [](const auto &a, const auto &b) { return a.first < b.first; });
            }
        }
        return roughest;
    };
    // Along the card's edges, clear of its rounded corners.
    const int out = int(4 * ratio);
    const int corner = int(14 * ratio);
    const std::pair<int, QPoint> sides[] = {
        roughness(QPoint(edges.left() + corner, edges.top() - out), QPoint(1, 0), edges.width() - 2 * corner),
        roughness(
            QPoint(edges.left() + corner, edges.bottom() + out), QPoint(1, 0), edges.width() - 2 * corner),
        // Inside, under the card's texts, where the dark card lets the glow
        // show through.
        roughness(
            QPoint(edges.left() + corner, edges.bottom() - out), QPoint(1, 0), edges.width() - 2 * corner),
        roughness(
            QPoint(edges.left() - out, edges.top() + corner), QPoint(0, 1), edges.height() - 2 * corner),
        roughness(
            QPoint(edges.right() + out, edges.top() + corner), QPoint(0, 1), edges.height() - 2 * corner),
    };
    for (const auto &[bend, at] : sides) {
        // A bend of up to 2 in any channel counts as the gradual change of the glow; the message
        // gives the place and the file to look at.
        QVERIFY2(bend <= 2,
            qPrintable(u"a seam of %1 at %2,%3 in %4"_s.arg(bend).arg(at.x()).arg(at.y()).arg(path)));
    }
}

void TestBrowserScreens::skeleton()
{
    Screen s;
    // Only the skeleton's grab is checked; it has no texts.
    QVERIFY(s.harness.showSource(skeletonHost, {}, QSize(300, 300)));
    QVERIFY(!s.harness.grab(u"card-skeleton"_s).isEmpty());
}

void TestBrowserScreens::drawer()
{
    Screen s;
    QVERIFY(s.fixture.signIn());
    CloudTone::payloadCache().clear();
    QVERIFY(s.harness.showSource(drawerHost, { { u"tone"_s, QVariant::fromValue(s.fixture.listedTone(2)) } },
        QSize(340 + 32, 860), 0));
    QObject *model = s.harness.findItem(u"drawer"_s)->property("viewModel").value<QObject *>();
    QTRY_VERIFY(model->property("hasDetail").toBool());
    s.harness.settle(300);
    const StandInTone &tone = s.fixture.standIn->library().tones().at(2);
    QVERIFY(s.shows({ tone.name, u"Likes"_s, u"Downloads"_s, u"Comments"_s, u"Effects"_s, u"Info"_s,
        u"Category"_s, tone.description }));
    // Without an amp the drawer offers no play.
    QVERIFY(s.hides(u"Play Tone"_s));
    QVERIFY(!s.harness.grab(u"drawer-disconnected"_s).isEmpty());

    s.fixture.central->addAmp(ampId, u"Zozav 40"_s, -60);
    // With an amp connected, both plays show.
    QVERIFY(s.fixture.connectTo(ampId));
    s.harness.settle(300);
    QVERIFY(s.shows({ u"Play Tone"_s, u"Play & Edit"_s }));
    QVERIFY(!s.harness.grab(u"drawer-connected"_s).isEmpty());
}

void TestBrowserScreens::drawerActions()
{
    Screen s;
    QVERIFY(s.fixture.signIn());
    CloudTone::payloadCache().clear();
    s.fixture.central->addAmp(ampId, u"Zozav 40"_s, -60);
    QVERIFY(s.fixture.connectTo(ampId));
    // The details fail: the listing record stays, and a play shows the error.
    s.fixture.standIn->setFault(
        ToneShareStandIn::Route::ToneDetail, ToneShareStandIn::Fault::withStatus(500));
    QVERIFY(s.harness.showSource(drawerHost, { { u"tone"_s, QVariant::fromValue(s.fixture.listedTone(3)) } },
        QSize(340 + 32, 860), 0));
    QObject *model = s.harness.findItem(u"drawer"_s)->property("viewModel").value<QObject *>();
    QMetaObject::invokeMethod(model, "play", Q_ARG(bool, false));
    QTRY_VERIFY(model->property("hasSendError").toBool());
    s.harness.settle(200);
    // The shown error is the view model's own text, so the wording is not fixed here.
    QVERIFY(s.shows({ model->property("sendError").toString() }));
    QVERIFY(!s.harness.grab(u"drawer-error"_s).isEmpty());

    // From now on the details come only once the manual clock has been advanced by 3.
    s.fixture.standIn->setFault(ToneShareStandIn::Route::ToneDetail, ToneShareStandIn::Fault::delayed(3));
    QMetaObject::invokeMethod(model, "play", Q_ARG(bool, false));
    s.harness.settle(200);
    QVERIFY(s.shows({ u"Loading…"_s }));
    // Both plays are dimmed while one is under way.
    for (const auto &[button, part] :
        { std::pair { u"playTone"_s, "background" }, std::pair { u"playAndEdit"_s, "contentItem" } }) {
        const QQuickItem *item = s.harness.findItem(button);
        QVERIFY(!item->isEnabled());
        QVERIFY2(item->property(part).value<QQuickItem *>()->opacity() < 1, qPrintable(button));
    }
    QVERIFY(!s.harness.grab(u"drawer-loading"_s).isEmpty());
    // Advancing by 3 lets the held answer through, so the send ends.
    s.fixture.clock.advance(3);
    QTRY_VERIFY(!model->property("isSending").toBool());

    // Once sending has ended, the save to the local tones runs through the same view model.
    QMetaObject::invokeMethod(model, "saveLocally");
    QTRY_VERIFY(model->property("savedLocally").toBool());
    s.harness.settle(200);
    QVERIFY(!s.harness.grab(u"drawer-saved"_s).isEmpty());
}

// The pictures are decoded for the drawer's frame: it must be what the
// drawer draws.
void TestBrowserScreens::drawerArtworkFrame()
{
    Screen s;
    QVERIFY(s.fixture.signIn());
    QVERIFY(s.harness.show(browserQml + u"ToneDetailDrawer.qml"_s,
        { { u"tone"_s, QVariant::fromValue(s.fixture.listedTone(0)) } }, QSize(340, 860), 0));
    s.harness.settle(300);
    const QQuickItem *artwork = s.harness.findItem(u"drawerArtwork"_s);
    QVERIFY(artwork);
    // The artwork item is exactly the drawer's frame size, which the pictures are decoded for.
    QCOMPARE(QSizeF(artwork->width(), artwork->height()), ToneArtworkFrames::drawer());
    QVERIFY(!s.harness.grab(u"drawer-artwork"_s).isEmpty());
}

// A click on a ToneShare card whose tone is still to be fetched: that card,
// and it alone, shows itself busy until the tone has come.
void TestBrowserScreens::aCardBeingFetchedShowsBusy()
{
    Screen s;
    QVERIFY(s.fixture.signIn());
    QVERIFY(s.fixture.connectAmp());
    QList<CloudTone> tones;
    for (int i = 0; i < 3; ++i) {
        CloudTone tone = s.fixture.listedTone(i);
        // Removed from the payload cache, so sending must fetch the tone and the card is busy
        // meanwhile.
        CloudTone::payloadCache().remove(tone.id);
        tones.append(tone);
    }
    QQuickItem *view = s.harness.show(browserQml + u"TonesGridContent.qml"_s,
        { { u"items"_s, QVariant::fromValue(tones) } }, QSize(900, 420), 0);
    QVERIFY(view);
    auto *grid = view->property("viewModel").value<TonesGridContent *>();
    // The details take 1.0 on the manual clock, which holds the card in its busy state.
    s.fixture.standIn->setFault(ToneShareStandIn::Route::ToneDetail, ToneShareStandIn::Fault::delayed(1.0));
    // For each visible item named toneCardBusy, walks up its parents to the first that holds a
    // toneCardName and takes that text, which tells whose busy sign is showing.
    const auto busyNames = [&] {
        QStringList names;
        for (QQuickItem *busy : ViewHarness::findItems(view, "QQuickItem")) {
            if (busy->objectName() != u"toneCardBusy"_s || !busy->isVisible())
                continue;
            for (QQuickItem *up = busy->parentItem(); up; up = up->parentItem()) {
                if (QQuickItem *name = ViewHarness::findItem(up, u"toneCardName"_s)) {
                    names.append(name->property("text").toString());
                    break;
                }
            }
        }
        return names;
    };
    QVERIFY(busyNames().isEmpty());
    // Index 1 is the second card; only its name may show busy.
    grid->sendCloudTone(1);
    s.harness.settle(200);
    QCOMPARE(busyNames(), QStringList { tones.at(1).name });
    QVERIFY(!s.harness.grab(u"grid-card-busy"_s).isEmpty());
    QVERIFY(QTest::qWaitFor(
        [&] {
            // Each poll advances the clock by 0.2, so the 1.0 delay needs at least five polls
            // before the store stops sending.
            s.fixture.clock.advance(0.2);
            return !s.fixture.store->isSending();
        },
        5000));
    s.harness.settle(200);
    QVERIFY(busyNames().isEmpty());
}

// My Tones lists saved tones above the ToneShare ones: the saved card's
// heart and the ToneShare card's are drawn at one size.
void TestBrowserScreens::heartsOfBothCardsAlike()
{
    Screen s;
    QVERIFY(s.fixture.signIn());
    // A saved tone made from the simulated amp's default tone; it appears above the ToneShare
    // card.
    Result<UserTone> saved = UserTone::create(
        u"Saved Lead"_s, SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40), u"Twin"_s, s.fixture.clock);
    QVERIFY(saved && s.fixture.userTones->insert(*saved));
    s.fixture.write().setSource(ToneSource::MyTones);
    QList<CloudTone> tones { cardTone(s.fixture, u"Shared Lead"_s, true) };
    QQuickItem *view = s.harness.show(browserQml + u"TonesGridContent.qml"_s,
        { { u"items"_s, QVariant::fromValue(tones) }, { u"showsLocalTones"_s, true },
            { u"userTones"_s, QVariant::fromValue(QList<UserTone> { *saved }) } },
        QSize(900, 700), 0);
    QVERIFY(view);
    s.harness.settle(300);
    QVERIFY(s.shows({ u"Saved Lead"_s, u"Shared Lead"_s }));
    // Size of the first symbol inside the named button, or an empty size when there is none, so a
    // missing heart fails the check below.
    const auto heart = [&](const QString &button) -> QSizeF {
        QQuickItem *item = s.harness.findItem(button);
        const QList<QQuickItem *> icons
            = item ? ViewHarness::findItems(item, "SymbolItem") : QList<QQuickItem *>();
        return icons.isEmpty() ? QSizeF() : icons.constFirst()->size();
    };
    const QSizeF savedHeart = heart(u"favoriteButton"_s);
    QVERIFY(!savedHeart.isEmpty());
    QCOMPARE(heart(u"toneCardLike"_s), savedHeart);
    QVERIFY(!s.harness.grab(u"grid-my-tones-hearts"_s).isEmpty());
}

// "Edit on Zozav" in the saved tone's drawer reads well on its button in
// either appearance (the accent's own blue was too dark for a dark button).
void TestBrowserScreens::editOnZozavReads()
{
    Screen s;
    s.fixture.central->addAmp(ampId, u"Zozav 40"_s, -60);
    QVERIFY(s.fixture.connectTo(ampId));
    Result<UserTone> saved = UserTone::create(
        u"Saved Lead"_s, SimulatedAmp::defaultTone(ZozavAmpModel::Zozav40), u"Twin"_s, s.fixture.clock);
    QVERIFY(saved && s.fixture.userTones->insert(*saved));
    QVERIFY(s.harness.show(browserQml + u"UserToneDetailDrawer.qml"_s,
        { { u"userTone"_s, QVariant::fromValue(*saved) } }, QSize(340, 560), 0));
    s.harness.settle(300);
    QQuickItem *button = s.harness.findItem(u"editOnAmpButton"_s);
    QVERIFY(button && button->isVisible());
    QQuickItem *label = nullptr;
    // When several texts match, the last one found is used.
    for (QQuickItem *text : ViewHarness::findItems(button, "QQuickText")) {
        if (text->property("text").toString() == u"Edit on Zozav"_s)
            label = text;
    }
    QVERIFY(label);
    const QString path = s.harness.grab(u"saved-tone-drawer-edit"_s);
    const double seen = TextContrast::of(QImage(path), label);
    // 4.5 is the WCAG minimum contrast ratio for text of normal size.
    QVERIFY2(
        seen >= 4.5, qPrintable(u"\"Edit on Zozav\" shows at a contrast of %1 in %2"_s.arg(seen).arg(path)));
}

// My Tones over a saved-tones file that is not a database, and over one
// another program holds while the window comes.
void TestBrowserScreens::savedTonesThatCannotOpen()
{
    Screen s;
    s.fixture.write().setIsLoading(false);
    s.fixture.write().setSource(ToneSource::MyTones);
    UserToneStore &saved = *s.fixture.userTones;
    // The store is closed so its file can be overwritten with text that is not a database, roughly
    // 9 KB of it.
    saved.close();
    {
        QFile file(saved.databasePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("These are not the tones you are looking for. ").repeated(200));
    }
    // Expected, not merely silenced: the failing open must warn with this text.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"file is not a database"_s));
    QVERIFY(!saved.open());
    QVERIFY(s.harness.show(browserQml + u"TonesContent.qml"_s, {}, QSize(900, 560), 0));
    // The notice shows the store's own wording of why it is unavailable, and a retry.
    QVERIFY(s.shows({ u"Saved Tones Unavailable"_s, saved.unavailableText(), u"Try Again"_s }));
    QVERIFY(!s.harness.grab(u"my-tones-unavailable"_s).isEmpty());

    // Held by another program: My Tones waits, then shows the tones.
    QFile::remove(saved.databasePath());
    QVERIFY(saved.open());
    s.fixture.saveTone(u"Sunday Clean"_s);
    saved.close();
    // Holds the file exclusively, so the background open below meets a locked database.
    auto other = std::make_unique<OtherProgramLock>(saved.databasePath(), OtherProgramLock::Exclusive);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"database is locked"_s));
    saved.openInBackground(s.fixture.clock);
    // Runs what is due now on the clock: the first attempt, which finds the lock.
    s.fixture.run(0);
    s.harness.settle(300);
    QVERIFY(s.harness.findItem(u"tonesSpinner"_s)->isVisible());
    // While it waits, My Tones shows the spinner and not the notice.
    QVERIFY(s.hides(u"Saved Tones Unavailable"_s));
    QVERIFY(!s.harness.grab(u"my-tones-opening"_s).isEmpty());
    other.reset();
    // With the lock released, advancing by the first retry delay lets the retry open the file.
    s.fixture.run(UserToneStore::busyRetryDelays[0]);
    s.harness.settle(300);
    QVERIFY(s.shows({ u"Sunday Clean"_s }));
}

// A heart and a save the saved tones refuse, in the user's words.
void TestBrowserScreens::refusedHeartAndSave()
{
    Screen s;
    // A saved tone already in the store before the grid is shown.
    const UserTone lead = s.fixture.saveTone(u"Sunday Clean"_s);
    QQuickItem *view = s.harness.show(browserQml + u"TonesGridContent.qml"_s,
        { { u"showsLocalTones"_s, true }, { u"userTones"_s, QVariant::fromValue(QList<UserTone> { lead }) } },
        QSize(900, 560), 0);
    QVERIFY(view);
    auto *grid = view->property("viewModel").value<TonesGridContent *>();
    QVERIFY(grid);
    // Both refusals end with this sentence for a busy store.
    const QString busy = UserToneStoreError::text(UserToneStoreError::Busy);
    {
        // The lock blocks writes only until the end of this block, so the grid's refusal has
        // happened before the message is checked.
        OtherProgramLock other(s.fixture.userTones->databasePath(), OtherProgramLock::Writes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"database is locked"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"the favourite was not changed"_s));
        // Toggles the saved tone's heart, given its id without braces, while writes are locked.
        grid->toggleUserToneFavorite(lead.id.toString(QUuid::WithoutBraces));
    }
    s.harness.settle(300);
    QVERIFY(s.shows({ u"\u201cSunday Clean\u201d was not added to your favorites. "_s + busy }));
    QVERIFY(!s.harness.grab(u"grid-refused-heart"_s).isEmpty());

    // Signing in lets the drawer fetch the tone's details, which the save needs.
    QVERIFY(s.fixture.signIn());
    const CloudTone tone = cardTone(s.fixture, u"Glass Echo"_s);
    QVERIFY(s.harness.showSource(drawerHost, { { u"tone"_s, QVariant::fromValue(tone) } }, QSize(340, 0), 0));
    auto *drawer = s.harness.findItem(u"drawer"_s)->property("viewModel").value<DrawerToneDetail *>();
    QVERIFY(drawer);
    QTRY_VERIFY(drawer->hasDetail());
    // The message is checked against the drawer's own name for the tone.
    const QString name = drawer->name();
    {
        OtherProgramLock other(s.fixture.userTones->databasePath(), OtherProgramLock::Writes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"database is locked"_s));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"Could not save the ToneShare tone"_s));
        drawer->saveLocally();
        // Waited for inside the block, so the save meets the lock and ends before the lock goes.
        QTRY_VERIFY(!drawer->isSavingLocally());
    }
    s.harness.settle(300);
    QVERIFY(s.shows({ u"\u201c%1\u201d was not saved. "_s.arg(name) + busy }));
    QVERIFY(!s.harness.grab(u"drawer-refused-save"_s).isEmpty());
}

QTEST_MAIN(TestBrowserScreens)
#include "tst_browserscreens.moc"

void TestBrowserScreens::gridSendError()
{
    // Nobody signed in: a tone whose listing carries no content cannot be
    // loaded for the amp.
    Screen s;
    // Three cards named Glass Echo 1 to 3, all from the same listed tone.
    QList<CloudTone> tones;
    for (int i = 0; i < 3; ++i)
        tones.append(cardTone(s.fixture, u"Glass Echo %1"_s.arg(i + 1)));
    QQuickItem *view = s.harness.show(browserQml + u"TonesGridContent.qml"_s,
        { { u"items"_s, QVariant::fromValue(tones) } }, QSize(900, 560), 0);
    QVERIFY(view);
    auto *grid = view->property("viewModel").value<TonesGridContent *>();
    QVERIFY(grid);
    // Index 1 is the card named Glass Echo 2, which is the name the error must give.
    grid->sendCloudTone(1);
    QTRY_VERIFY(!grid->sendError().isEmpty());
    s.harness.settle(300);
    const QString text = u"Sign in to ToneShare to play \u201cGlass Echo 2\u201d."_s;
    QVERIFY(s.shows({ text }));
    QVERIFY(!s.harness.grab(u"grid-send-error"_s).isEmpty());
    // Closing the banner removes the message.
    ViewHarness::click(s.harness.findItem(u"errorBannerClose"_s));
    s.harness.settle(200);
    QVERIFY(s.hides(text));
}

void TestBrowserScreens::savedToneDrawerSendError()
{
    Screen s;
    s.fixture.central->addAmp(ampId, u"Zozav 2"_s);
    // The send is tried with an amp connected.
    QVERIFY(s.fixture.connectTo(ampId));
    Result<UserTone> created
        = UserTone::create(u"Broken Lead"_s, ZozavTonePayload(), u"Twin"_s, s.fixture.clock);
    QVERIFY(created);
    UserTone broken = *created;
    // Created from a valid payload, then stored with JSON that does not read as a tone.
    broken.payloadJSON = "{\"not\": \"a tone\"}";
    QVERIFY(s.fixture.userTones->insert(broken));
    QQuickItem *view = s.harness.show(browserQml + u"UserToneDetailDrawer.qml"_s,
        { { u"userTone"_s, QVariant::fromValue(broken) } }, QSize(340, 560), 0);
    QVERIFY(view);
    auto *drawer = view->property("viewModel").value<UserToneDetailDrawer *>();
    QVERIFY(drawer);
    s.harness.settle(300);
    // The exact warning, with the id written without braces, must come; it is set up before the
    // click that causes it.
    QTest::ignoreMessage(QtWarningMsg,
        qPrintable(u"The saved tone \"Broken Lead\" (%1) does not read as a tone; not sent"_s.arg(
            broken.id.toString(QUuid::WithoutBraces))));
    ViewHarness::click(s.harness.findItem(u"sendToAmpButton"_s));
    s.harness.settle(300);
    QVERIFY(
        s.shows({ u"The saved tone \u201cBroken Lead\u201d does not read as a tone and was not sent."_s }));
    QVERIFY(!s.harness.grab(u"saved-tone-drawer-send-error"_s).isEmpty());
}
