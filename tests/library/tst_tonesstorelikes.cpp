// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Likes against the stand-in: the change shows at once in every copy the
// store holds and stays, or is undone when the request fails or the service
// says it did not do it; a failed unlike on Favorites puts the tone back.
#include "StoreFixture.h"

#include <QSignalSpy>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// The like state of the first copy of `id` in `tones`, as "liked/count".
QString likeOf(const QList<CloudTone> &tones, const QString &id)
{
    // Returns at the first match, so a list holding the tone twice is judged by its earlier copy
    // alone.
    for (const CloudTone &tone : tones) {
        if (tone.id == id)
            return QStringLiteral("%1/%2").arg(tone.userLiked ? "liked" : "not").arg(tone.numLikes);
    }
    // Returned when no copy has the id, which tells a tone removed from a list apart from one that
    // is merely not liked; an empty list gives this too.
    return QStringLiteral("absent");
}

// Builds the same text as likeOf so expectations compare as plain strings; state(true, 4) gives
// "liked/4", and a count of -1 gives "not/-1".
QString state(bool liked, qint64 count)
{
    return QStringLiteral("%1/%2").arg(liked ? "liked" : "not").arg(count);
}

} // namespace

class TestTonesStoreLikes : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;

    // Every copy the store holds of `id`.
    static void compareCopies(const StoreFixture &f, const QString &id, const QString &expected)
    {
        QCOMPARE(likeOf(f.store->tones(), id), expected);
        // Dereferences the selection, so the caller must select the tone first; with another tone
        // selected this copy reads "absent".
        QCOMPARE(likeOf({ *f.store->selectedTone() }, id), expected);
        QCOMPARE(likeOf(f.store->pageCache().value(1).tones, id), expected);
        // The Browse snapshot in sourceCache is checked as well as the live lists, because
        // switching back to Browse shows that copy.
        const TonesStore::SourceState browse = f.store->sourceCache().value(ToneSource::Browse);
        QCOMPARE(likeOf(browse.tones, id), expected);
        QCOMPARE(likeOf(browse.pageCache.value(1).tones, id), expected);
    }

private Q_SLOTS:
    void aLikeShowsEverywhereAndOnlyAFailureUndoesIt_data()
    {
        QTest::addColumn<QString>("failure");
        // An empty string means the like goes through; each other row picks one way for it to
        // fail.
        QTest::newRow("accepted") << QString();
        QTest::newRow("status 500") << QStringLiteral("500");
        QTest::newRow("success false") << QStringLiteral("refused");
        QTest::newRow("signed out") << QStringLiteral("signedOut");
    }

    void aLikeShowsEverywhereAndOnlyAFailureUndoesIt()
    {
        QFETCH(QString, failure);
        StoreFixture f;
        QVERIFY(f.start());
        // The Favorites snapshot must exist before the like, or the updatedAt checks below would
        // compare against a default time.
        QVERIFY(f.store->sourceCache().contains(ToneSource::Favorites));
        const QDateTime favoritesDate = f.store->sourceCache().value(ToneSource::Favorites).updatedAt;
        const CloudTone tone = f.store->tones().at(3);
        QVERIFY(!tone.userLiked);
        const qint64 count = tone.numLikes;
        // Selecting the tone gives compareCopies a selected copy to check.
        f.store->toggleSelection(tone);

        // A 500 with a JSON body fails the request itself, while the 200 row answers success
        // false, so the service declines without an HTTP error.
        if (failure == u"500")
            f.standIn->setFault(
                Route::Like, Fault::withStatus(500, "{\"detail\":\"down\"}", "application/json"));
        else if (failure == u"refused")
            f.standIn->setFault(Route::Like,
                Fault::withStatus(200, "{\"success\":false,\"num_likes\":3}", "application/json"));
        else if (failure == u"signedOut")
            f.auth->logout();

        QSignalSpy tonesChanged(f.store.get(), &TonesStore::tonesChanged);
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto like = captureOutcome(f.store->toggleLike(tone, *f.auth), outcome);
        // Shown before any reply (signed out, undone as soon as the session check fails).
        if (failure != u"signedOut") {
            compareCopies(f, tone.id, state(true, count + 1));
            // Liking pushes the Favorites snapshot's time earlier than it was, so the snapshot
            // counts as old and Favorites is fetched again when shown.
            QVERIFY(f.store->sourceCache().value(ToneSource::Favorites).updatedAt < favoritesDate);
        }
        // At least one tonesChanged is required even when signed out, since the change is shown
        // and undone.
        QVERIFY(tonesChanged.count() >= 1);

        QTRY_VERIFY(outcome->finished);
        // A failed like leaves the store's error empty; only the shown state is rolled back.
        QVERIFY(!f.store->error());
        if (failure.isEmpty()) {
            compareCopies(f, tone.id, state(true, count + 1));
            QVERIFY(f.standIn->isLiked(tone.id));
            // Favorites will be loaded again when shown.
            QVERIFY(f.store->sourceCache().value(ToneSource::Favorites).updatedAt < favoritesDate);
        } else {
            // On failure every copy returns to the exact count from before, not merely to "not
            // liked".
            compareCopies(f, tone.id, state(false, count));
            QVERIFY(!f.standIn->isLiked(tone.id));
            // The rollback restores the Favorites time exactly, so no needless reload follows.
            QCOMPARE(f.store->sourceCache().value(ToneSource::Favorites).updatedAt, favoritesDate);
        }
    }

    void anUnlikeOfZeroShowsMinusOneAndBack()
    {
        StoreFixture f;
        QVERIFY(f.start());
        CloudTone tone = f.store->tones().at(0);
        tone.userLiked = true;
        tone.numLikes = 0;
        // The listing is replaced by this single tone, liked with 0 likes, so the optimistic
        // unlike gives 0 - 1.
        f.write().setTones({ tone });
        f.standIn->setFault(Route::Unlike, Fault::withStatus(500));
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto unlike = captureOutcome(f.store->toggleLike(tone, *f.auth), outcome);
        // The count is not clamped at zero: the unlike shows "not/-1" until the reply comes.
        QCOMPARE(likeOf(f.store->tones(), tone.id), state(false, -1));
        QTRY_VERIFY(outcome->finished);
        // The 500 restores the prior state "liked/0".
        QCOMPARE(likeOf(f.store->tones(), tone.id), state(true, 0));
    }

    void aFailedUnlikeOnFavoritesPutsTheToneBack_data()
    {
        QTest::addColumn<bool>("leaves");
        QTest::newRow("Favorites still shown") << false;
        QTest::newRow("switched to Browse") << true;
    }

    void aFailedUnlikeOnFavoritesPutsTheToneBack()
    {
        QFETCH(bool, leaves);
        StoreFixture f;
        const QStringList liked = { f.standIn->library().tones().at(0).id,
            f.standIn->library().tones().at(1).id, f.standIn->library().tones().at(2).id };
        // The three tones are liked on the service before start, so Favorites loads with exactly
        // these three.
        QVERIFY(f.likeOnService(liked));
        QVERIFY(f.start());
        f.switchTo(ToneSource::Favorites);
        QCOMPARE(f.store->tones().size(), 3);
        const CloudTone tone = f.store->tones().at(1);
        QVERIFY(tone.userLiked);
        const QStringList before = f.ids(f.store->tones());

        Fault refused = Fault::withStatus(500);
        // The 500 is held until the test clock moves one second, leaving time to switch sources
        // while the unlike is in flight.
        refused.delaySeconds = 1;
        f.standIn->setFault(Route::Unlike, refused);
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto unlike = captureOutcome(f.store->toggleLike(tone, *f.auth), outcome);
        // Unliking on Favorites removes the tone from the shown list and from the Favorites
        // snapshot at once, taking 3 tones down to 2.
        QCOMPARE(f.store->tones().size(), 2);
        QCOMPARE(likeOf(f.store->tones(), tone.id), QStringLiteral("absent"));
        QCOMPARE(likeOf(f.store->sourceCache().value(ToneSource::Favorites).tones, tone.id),
            QStringLiteral("absent"));
        // The request must reach the service before the optional switch, so the switch happens
        // during the held reply.
        QVERIFY(f.waitForRequest(Route::Unlike));

        QStringList browseShown;
        if (leaves) {
            f.switchTo(ToneSource::Browse);
            browseShown = f.ids(f.store->tones());
        }
        f.clock.advance(1);
        QTRY_VERIFY(outcome->finished);

        const TonesStore::SourceState favorites = f.store->sourceCache().value(ToneSource::Favorites);
        if (!leaves) {
            // The tone comes back in its former position, as the whole id order matches the list
            // taken before the unlike.
            QCOMPARE(f.ids(f.store->tones()), before);
            QCOMPARE(likeOf(f.store->tones(), tone.id), state(true, tone.numLikes));
            QCOMPARE(f.ids(f.store->pageCache().value(1).tones), before);
        } else {
            // Having switched, the shown Browse list is left as it was; the rollback only goes
            // into the Favorites snapshot.
            QCOMPARE(f.ids(f.store->tones()), browseShown);
        }
        // In both rows the Favorites snapshot and its page 1 regain all three tones in order, with
        // the original count.
        QCOMPARE(f.ids(favorites.tones), before);
        QCOMPARE(f.ids(favorites.pageCache.value(1).tones), before);
        QCOMPARE(likeOf(favorites.tones, tone.id), state(true, tone.numLikes));
    }

    void unlikingTheOnlyToneOfAPageShowsThePageBefore()
    {
        StoreFixture f;
        QVERIFY(f.start());
        f.switchTo(ToneSource::Favorites);
        // Favorites of 21 tones as the store holds them: page 2 has one.
        QList<CloudTone> first;
        // Twenty ids make page 1 full; their like counts are left at the default.
        for (int i = 0; i < 20; ++i) {
            CloudTone t;
            t.id = QStringLiteral("p1-%1").arg(i);
            t.userLiked = true;
            first.append(t);
        }
        CloudTone last;
        last.id = QStringLiteral("last");
        last.userLiked = true;
        last.numLikes = 4;
        // Page 1's flag is set true and page 2's false, with `last` alone on page 2.
        QHash<qint64, ToneCachedPage> cache { { 1, ToneCachedPage { first, {}, true, {} } },
            { 2, ToneCachedPage { { last }, {}, false, {} } } };
        f.write().setPageCache(cache);
        f.write().setTones({ last });
        // The store now shows page 2 holding only `last`, so unliking it empties the page.
        f.write().setPage(2);

        f.standIn->setFault(Route::Unlike, Fault::withStatus(404));
        auto outcome = std::make_shared<TaskOutcome<void>>();
        auto unlike = captureOutcome(f.store->toggleLike(last, *f.auth), outcome);
        // With page 2 emptied, the store shows page 1 and its 20 tones.
        QCOMPARE(f.store->page(), 1);
        QCOMPARE(f.store->tones().size(), 20);
        // Page 2's cache entry keeps the tone, marked not liked with 4 - 1 = 3.
        QCOMPARE(likeOf(f.store->pageCache().value(2).tones, last.id), state(false, 3));

        // The failure puts it back into page 2's entry, not onto page 1.
        QTRY_VERIFY(outcome->finished);
        // The failure does not move the view back to page 2.
        QCOMPARE(f.store->page(), 1);
        QCOMPARE(f.store->tones().size(), 20);
        QCOMPARE(f.store->pageCache().value(2).tones.size(), 1);
        // The tone returns as "liked/4" into page 2's entry, which still holds exactly one tone.
        QCOMPARE(likeOf(f.store->pageCache().value(2).tones, last.id), state(true, 4));
    }
};

QTEST_MAIN(TestTonesStoreLikes)
#include "tst_tonesstorelikes.moc"
