// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Sending a browsed tone to a simulated amp while its payload comes from the
// stand-in: one send at a time, silent failures, and the artwork key.
#include "BLEManagerFixture.h"
#include "SimulatedAmp.h"
#include "SimulatedPeripheral.h"
#include "StoreFixture.h"
#include "ToneImageAddress.h"

#include <QSignalSpy>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// The one amp address used both to add the simulated amp and to connect to it.
const QString ampId = QStringLiteral("C0:FF:EE:00:00:31");

// Tones of the page whose listing carries no tone data (the payload is fetched).
QList<CloudTone> tonesWithoutData(const StoreFixture &f)
{
    // Tones absent from the library (find gives null) are skipped, as are those whose listing
    // already carries the preset, so each result needs a detail request before it can be sent.
    QList<CloudTone> result;
    for (const CloudTone &tone : f.store->tones()) {
        const StandInTone *known = f.standIn->library().find(tone.id);
        if (known && !known->listingCarriesPresetData)
            result.append(tone);
    }
    return result;
}

} // namespace

class TestTonesStoreSend : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;

private Q_SLOTS:
    void twoClicksWhileAPayloadLoadsSendOneTone_data()
    {
        QTest::addColumn<bool>("detailFails");
        QTest::newRow("payload fetched") << false;
        QTest::newRow("payload fetch fails") << true;
    }

    void twoClicksWhileAPayloadLoadsSendOneTone()
    {
        QFETCH(bool, detailFails);
        BLEManagerFixture ble;
        // The amp is connected and the simulated link run for three seconds before any send.
        ble.central->addAmp(ampId, QStringLiteral("Zozav 2"));
        QVERIFY(ble.connectTo(ampId));
        ble.run(3.0);
        QList<ToneReference> sent;
        // Records every tone the manager reports as sent, to count sends below.
        ble.manager->setOnToneSent([&](const ToneReference &reference) { sent.append(reference); });

        StoreFixture f;
        QVERIFY(f.start());
        const QList<CloudTone> candidates = tonesWithoutData(f);
        QVERIFY(candidates.size() >= 2);
        // The two rows pick different tones, yet in each the second click is always the last
        // candidate.
        const CloudTone first = candidates.at(detailFails ? 0 : 1);
        const CloudTone second = candidates.last();
        f.standIn->clearJournal();
        Fault slow = detailFails ? Fault::withStatus(500) : Fault::delayed(1);
        // Both faults are held one second, so in both rows the detail request is still open when
        // the second click comes; in the failing row a 500 follows the wait.
        slow.delaySeconds = 1;
        f.standIn->setFault(Route::ToneDetail, slow);

        // Expected to fire exactly twice, on when the first send starts and off when it ends; the
        // ignored click must not add a change.
        QSignalSpy sending(f.store.get(), &TonesStore::isSendingChanged);
        using Sent = Result<void, ErrorInfo>;
        auto one = std::make_shared<TaskOutcome<Sent>>();
        auto firstClick = captureOutcome(f.store->send(first, *f.auth, *ble.manager), one);
        QVERIFY(f.store->isSending());
        auto two = std::make_shared<TaskOutcome<Sent>>();
        // Sent while the first payload loads: finishes at once with success and starts no request,
        // since only one send runs at a time.
        auto secondClick = captureOutcome(f.store->send(second, *f.auth, *ble.manager), two);
        QVERIFY(two->finished); // ignored at once
        QVERIFY(*two->value); // which is no failure

        QVERIFY(f.waitForRequest(Route::ToneDetail));
        f.clock.advance(1);
        QTRY_VERIFY(one->finished);
        QVERIFY(!f.store->isSending());
        QCOMPARE(sending.count(), 2);
        QVERIFY(!f.store->error());
        // A single detail request shows the ignored click fetched nothing.
        QCOMPARE(f.requests(Route::ToneDetail), 1);
        if (detailFails) {
            QVERIFY(sent.isEmpty());
            // The caller hears why; the store's own error stays for page loads.
            QVERIFY(!*one->value);
            QCOMPARE(one->value->error().kind, ErrorInfo::Kind::ApiError);
            return;
        }
        QVERIFY(*one->value);
        QCOMPARE(sent.size(), 1);
        // The amp receives the tone's id prefixed with "cloud-".
        QCOMPARE(sent.constFirst().id, QStringLiteral("cloud-") + first.id);
        QCOMPARE(ble.manager->currentTone()->id, QStringLiteral("cloud-") + first.id);
        // Five more seconds of link time: the transfer must end idle with still one tone sent, so
        // nothing is sent again.
        ble.run(5.0);
        QVERIFY(ble.manager->state().transfer.isIdle());
        QCOMPARE(sent.size(), 1);
    }

    void withoutAnAmpThePayloadStillLoads()
    {
        // No amp is added or connected here.
        BLEManagerFixture ble; // not connected
        QList<ToneReference> sent;
        ble.manager->setOnToneSent([&](const ToneReference &reference) { sent.append(reference); });
        StoreFixture f;
        QVERIFY(f.start());
        const QList<CloudTone> candidates = tonesWithoutData(f);
        QVERIFY(!candidates.isEmpty());
        f.standIn->clearJournal();
        // With no connected amp the payload is still fetched once, nothing is sent, and isSending
        // ends false.
        const auto done = runTask(f.store->send(candidates.constFirst(), *f.auth, *ble.manager));
        QVERIFY(done->finished);
        QCOMPARE(f.requests(Route::ToneDetail), 1);
        QVERIFY(sent.isEmpty());
        QVERIFY(!f.store->isSending());
    }

    void artworkKeys_data()
    {
        QTest::addColumn<QString>("image");
        QTest::addColumn<QString>("thumb");
        QTest::addColumn<QString>("key");
        // Rows: an http address becomes https, the scheme matches without regard to case, the
        // thumbnail serves when there is no image, the loopback address keeps http, and anything
        // else falls back to the tone id.
        QTest::newRow("http upgraded") << "http://cdn.example.com/a.png"
                                       << ""
                                       << "https://cdn.example.com/a.png";
        QTest::newRow("capital scheme, one rule") << "HTTP://cdn.example.com/a.png"
                                                  << ""
                                                  << "https://cdn.example.com/a.png";
        QTest::newRow("thumbnail only") << ""
                                        << "https://cdn.example.com/t.png"
                                        << "https://cdn.example.com/t.png";
        QTest::newRow("loopback kept") << "http://127.0.0.1:8080/images/a.png"
                                       << ""
                                       << "http://127.0.0.1:8080/images/a.png";
        QTest::newRow("neither") << ""
                                 << ""
                                 << "tone-7";
        QTest::newRow("not an address") << "not an address"
                                        << ""
                                        << "tone-7";
        QTest::newRow("other scheme") << "file:///etc/passwd"
                                      << ""
                                      << "tone-7";
    }

    void artworkKeys()
    {
        QFETCH(QString, image);
        QFETCH(QString, thumb);
        QFETCH(QString, key);
        CloudTone tone;
        tone.id = QStringLiteral("tone-7");
        // Empty columns leave the address fields unset, so the "neither" row has no address at
        // all.
        if (!image.isEmpty())
            tone.imageUrl = image;
        if (!thumb.isEmpty())
            tone.thumbUrl = thumb;
        QCOMPARE(TonesStore::pageImageKey(tone), key);
        // The key under which the page warm-up stores the picture.
        if (const auto address = ToneImageAddress::ofTone(tone))
            QCOMPARE(TonesStore::pageImageKey(tone), ToneImageAddress::key(*address));
    }
};

QTEST_MAIN(TestTonesStoreSend)
#include "tst_tonesstoresend.moc"
