// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The ToneShare picture view: which address it loads for a record's
// address, that it loads through the environment's image cache, shows the
// placeholder at once on a new address, and drops a picture that arrives for
// an address it no longer shows.
#include "CloudToneImage.h"
#include "ToneBrowserFixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QUrl>)

class TestCloudToneImage : public QObject
{
    Q_OBJECT

private slots:
    void resolvedUrl_data();
    void resolvedUrl();
    void loadsThroughTheCache();
    void refusedAddressesLoadNothing_data();
    void refusedAddressesLoadNothing();
    void newAddressShowsThePlaceholderAtOnce();
    void latePictureIsDropped();
    void failedDownloadKeepsThePlaceholder();
};

// An absent expected value means resolvedUrl refuses the address. Plain http is moved to https
// whatever the case of the scheme, except a loopback address, which keeps http and its port.
void TestCloudToneImage::resolvedUrl_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<std::optional<QUrl>>("expected");
    QTest::newRow("http becomes https") << u"http://h/x"_s << std::optional(QUrl(u"https://h/x"_s));
    QTest::newRow("upper-case scheme too") << u"HTTP://h/x"_s << std::optional(QUrl(u"https://h/x"_s));
    QTest::newRow("https stays") << u"https://cdn.example.com/a.png"_s
                                 << std::optional(QUrl(u"https://cdn.example.com/a.png"_s));
    QTest::newRow("loopback http stays http") << u"http://127.0.0.1:8080/images/a.png"_s
                                              << std::optional(QUrl(u"http://127.0.0.1:8080/images/a.png"_s));
    QTest::newRow("file scheme") << u"file:///etc/passwd"_s << std::optional<QUrl>();
    QTest::newRow("empty") << QString() << std::optional<QUrl>();
    QTest::newRow("not an address") << u"not an address"_s << std::optional<QUrl>();
}

void TestCloudToneImage::resolvedUrl()
{
    QFETCH(QString, address);
    QFETCH(std::optional<QUrl>, expected);
    // Comparing two optionals checks both whether a value is there and, if so, the QUrl itself. A
    // refusal that returned an empty QUrl inside a filled optional would fail here.
    QCOMPARE(CloudToneImage::resolvedUrl(address), expected);
}

namespace {

// The tones of the stand-in's library that have a picture.
QList<StandInTone> withPictures(const ToneBrowserFixture &f)
{
    // Keeps library order, so at(0) and at(1) in the tests below are the first and second tones
    // that have a picture.
    QList<StandInTone> tones;
    for (const StandInTone &tone : f.standIn->library().tones()) {
        if (tone.hasImage)
            tones.append(tone);
    }
    return tones;
}

QString imageAddress(const ToneBrowserFixture &f, const QString &toneId)
{
    QUrl url = f.standIn->contentBaseUrl();
    // Appends to the base path rather than replacing it, so any prefix in the content base URL is
    // kept. For example, an empty base path and id "t7" give the path "/images/t7.png".
    url.setPath(url.path() + u"/images/"_s + toneId + u".png"_s);
    return url.toString();
}

} // namespace

void TestCloudToneImage::loadsThroughTheCache()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    const QString address = imageAddress(f, withPictures(f).at(0).id);
    CloudToneImage first;
    first.setUrl(address);
    first.start(f.environment);
    // Loading is asynchronous: right after start, before the event loop has run, no picture is
    // there yet. QTRY_VERIFY then spins the loop until one arrives.
    QVERIFY(!first.hasImage());
    QTRY_VERIFY(first.hasImage());
    QCOMPARE(first.image().width(), 160);
    // A second view of the same address is served by the cache.
    CloudToneImage second;
    second.setUrl(address);
    second.start(f.environment);
    QTRY_VERIFY(second.hasImage());
    // Both views were started with the same f.environment, and one Image request in all shows the
    // second view took the picture from the environment's cache instead of downloading it again.
    QCOMPARE(f.requests(ToneShareStandIn::Route::Image), 1);
}

void TestCloudToneImage::refusedAddressesLoadNothing_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("no address") << QString();
    QTest::newRow("file scheme") << u"file:///etc/hosts"_s;
    QTest::newRow("data scheme") << u"data:image/png;base64,iVBORw0KGgo="_s;
}

void TestCloudToneImage::refusedAddressesLoadNothing()
{
    QFETCH(QString, address);
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    CloudToneImage view;
    view.setUrl(address);
    view.start(f.environment);
    // An empty loadedUrl straight after start shows the refusal is decided synchronously, not
    // after a request fails.
    QVERIFY(!view.loadedUrl());
    // Gives any request that slipped through time to reach the fixture and be counted before the
    // checks.
    QTest::qWait(50);
    QVERIFY(!view.hasImage());
    QCOMPARE(f.requests(ToneShareStandIn::Route::Image), 0);
}

void TestCloudToneImage::newAddressShowsThePlaceholderAtOnce()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    CloudToneImage view;
    view.setUrl(imageAddress(f, withPictures(f).at(0).id));
    view.start(f.environment);
    QTRY_VERIFY(view.hasImage());
    view.setUrl(imageAddress(f, withPictures(f).at(1).id));
    // Checked before the event loop runs: the first picture is gone the moment the address
    // changes, so the old tone's picture never shows under the new address.
    QVERIFY(!view.hasImage());
    QTRY_VERIFY(view.hasImage());
}

void TestCloudToneImage::latePictureIsDropped()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    // Two tones of different categories draw in different colours.
    const QList<StandInTone> tones = withPictures(f);
    // The second tone must be of another category so that its picture differs in colour from the
    // first. Otherwise the pixel comparison at the end could not tell a late picture from the
    // shown one.
    const auto other = std::find_if(tones.cbegin(), tones.cend(),
        [&](const StandInTone &t) { return t.category != tones.first().category; });
    QVERIFY(other != tones.cend());
    ToneShareStandIn::Fault slow = ToneShareStandIn::Fault::delayed(5);
    // With times = 1, only the first Image request is held for 5 clock units; the second is
    // answered at once.
    slow.times = 1;
    f.standIn->setFault(ToneShareStandIn::Route::Image, slow);

    CloudToneImage view;
    view.setUrl(imageAddress(f, tones.first().id));
    view.start(f.environment);
    // Waits until the first request is actually held, so it is in flight when the address changes.
    QTRY_COMPARE(f.standIn->heldReplies(), 1);
    view.setUrl(imageAddress(f, other->id));
    QTRY_VERIFY(view.hasImage());
    // Samples a pixel of the second tone's picture to compare against after the late reply.
    const QRgb shown = view.image().pixel(80, 80);

    QSignalSpy changed(&view, &CloudToneImage::imageChanged);
    // Moving the manual clock on releases the held reply, delivering the first tone's picture
    // after the view has moved on.
    f.clock.advance(5);
    QTRY_COMPARE(f.standIn->heldReplies(), 0);
    // Gives the released reply time to be decoded and handled before checking that neither a
    // signal nor a pixel change came of it.
    QTest::qWait(50);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(view.image().pixel(80, 80), shown);
}

void TestCloudToneImage::failedDownloadKeepsThePlaceholder()
{
    ToneBrowserFixture f { 30, AccountAtStart::Restoring };
    f.standIn->setFault(ToneShareStandIn::Route::Image, ToneShareStandIn::Fault::withStatus(404));
    CloudToneImage view;
    view.setUrl(imageAddress(f, withPictures(f).at(0).id));
    view.start(f.environment);
    // Waits for the single failing request, then gives its 404 reply time to be handled before
    // checking that no picture was set.
    QTRY_COMPARE(f.requests(ToneShareStandIn::Route::Image), 1);
    QTest::qWait(50);
    QVERIFY(!view.hasImage());
}

QTEST_MAIN(TestCloudToneImage)
#include "tst_cloudtoneimage.moc"
