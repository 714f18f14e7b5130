// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The tone browser's store: its first state, the derived flags, what the
// grid shows for Recent, the list operations of the like flow, and which
// writes notify.
#include "RecentTones.h"
#include "StoreFixture.h"
#include "TonesStore.h"

#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

// Sets only id, name, like count and liked flag; an empty name becomes Tone plus the id, so
// tone("a") is named Tone a, with 0 likes and not liked.
CloudTone tone(const QString &id, const QString &name = {}, qint64 likes = 0, bool liked = false)
{
    CloudTone t;
    t.id = id;
    t.name = name.isEmpty() ? QStringLiteral("Tone ") + id : name;
    t.numLikes = likes;
    t.userLiked = liked;
    return t;
}

// Reduces tones to their ids so order and ids are compared without other fields.
QStringList ids(const QList<CloudTone> &tones)
{
    QStringList result;
    for (const CloudTone &t : tones)
        result.append(t.id);
    return result;
}

// A 4 by 4 ARGB32 image of one colour; only its cacheKey is used, as a page image value.
QImage picture(QColor color)
{
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// One write to the store, and the signal it may raise.
struct Write
{
    // Signal name without parentheses; writesNotifyByTheFieldsRule appends () and looks it up on
    // the store's meta-object.
    const char *signal;
    std::function<void(TonesStore &)> first; // from the initial value to another
    std::function<void(TonesStore &)> again; // a second write that the field's rule decides on
};

} // namespace

// Lets Write be a QTest data column read back with QFETCH.
Q_DECLARE_METATYPE(Write)

class TestTonesStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A new store starts on Browse page 1, page size 20, loading, with hasMore true and no tones;
    // because it is loading neither paging direction is allowed, and with the Spinner style no
    // skeleton shows.
    void newStoreIsLoadingAnEmptyPage()
    {
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        QCOMPARE(store.pageSize(), 20);
        QCOMPARE(store.source(), ToneSource(ToneSource::Browse));
        QVERIFY(store.isLoading());
        QVERIFY(!store.isSending());
        QCOMPARE(store.page(), 1);
        QVERIFY(store.hasMore());
        QVERIFY(store.tones().isEmpty());
        QCOMPARE(store.error(), std::nullopt);
        QCOMPARE(store.emptyLoadingStyle(), TonesStore::EmptyLoadingStyle::Spinner);
        QCOMPARE(store.pageImageLoadSummary(), (ToneImageLoadSummary {}));
        QVERIFY(!store.canGoPrevious());
        QVERIFY(!store.canGoNext());
        QVERIFY(!store.showsEmptySkeleton());
        QVERIFY(!store.hasSearchText());
        QCOMPARE(store.loadGeneration(), 0);
        QVERIFY(store.sourceCache().isEmpty());
    }

    // Only spaces, tabs and the no-break space U+00A0 are trimmed: a lone line break still counts
    // as search text, as do letters between tabs and spaces.
    void searchTextIsTrimmedOfSpacesAndTabs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasSearchText");
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("spaces") << QStringLiteral("   ") << false;
        QTest::newRow("tabs and a no-break space") << QStringLiteral("\t \u00a0\t") << false;
        QTest::newRow("tab, letters, space") << QStringLiteral("\tabc ") << true;
        QTest::newRow("a line break counts") << QStringLiteral("\n") << true;
    }

    void searchTextIsTrimmedOfSpacesAndTabs()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasSearchText);
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        // The temporary writer is gone after this line, yet the store keeps the value.
        TonesStoreWriter(store).setSearchText(text);
        QCOMPARE(store.hasSearchText(), hasSearchText);
    }

    // Both flags are false while loading or on Recent; previous needs a page above 1 and next
    // needs hasMore, so Browse page 2 with no more pages can go back but not forward.
    void pagingFlags_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<qint64>("page");
        QTest::addColumn<bool>("hasMore");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("previous");
        QTest::addColumn<bool>("next");
        QTest::newRow("browse page 1")
            << int(ToneSource::Browse) << qint64(1) << true << false << false << true;
        QTest::newRow("browse page 2, last")
            << int(ToneSource::Browse) << qint64(2) << false << false << true << false;
        QTest::newRow("loading") << int(ToneSource::Favorites) << qint64(3) << true << true << false << false;
        QTest::newRow("recent") << int(ToneSource::Recent) << qint64(3) << true << false << false << false;
    }

    void pagingFlags()
    {
        QFETCH(int, source);
        QFETCH(qint64, page);
        QFETCH(bool, hasMore);
        QFETCH(bool, loading);
        QFETCH(bool, previous);
        QFETCH(bool, next);
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        // Source is written first and loading last, so each row ends in the state it names
        // whatever the setters notify on the way.
        TonesStoreWriter(store).setSource(ToneSource::Value(source));
        TonesStoreWriter(store).setPage(page);
        TonesStoreWriter(store).setHasMore(hasMore);
        TonesStoreWriter(store).setIsLoading(loading);
        QCOMPARE(store.canGoPrevious(), previous);
        QCOMPARE(store.canGoNext(), next);
    }

    // From page 1, hasMore true and loading: clearing loading turns canGoNext true and leaves
    // canGoPrevious false, page 2 turns canGoPrevious true, and page 3 keeps it true, so no second
    // signal.
    void derivedFlagsNotifyOnTheirChange()
    {
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        QSignalSpy next(&store, &TonesStore::canGoNextChanged);
        QSignalSpy previous(&store, &TonesStore::canGoPreviousChanged);
        QSignalSpy skeleton(&store, &TonesStore::showsEmptySkeletonChanged);
        QSignalSpy search(&store, &TonesStore::hasSearchTextChanged);

        TonesStoreWriter(store).setIsLoading(false);
        QCOMPARE(next.count(), 1);
        QCOMPARE(previous.count(), 0);
        TonesStoreWriter(store).setPage(2);
        QCOMPARE(previous.count(), 1);
        TonesStoreWriter(store).setPage(3); // still true
        QCOMPARE(previous.count(), 1);

        // The Skeleton style alone shows no skeleton while idle; turning loading on shows it and
        // adding a tone hides it again, each raising one notification.
        TonesStoreWriter(store).setEmptyLoadingStyle(TonesStore::EmptyLoadingStyle::Skeleton);
        QCOMPARE(skeleton.count(), 0); // not loading
        TonesStoreWriter(store).setIsLoading(true);
        QCOMPARE(skeleton.count(), 1);
        QVERIFY(store.showsEmptySkeleton());
        TonesStoreWriter(store).setTones({ tone("a") });
        QCOMPARE(skeleton.count(), 2);

        // A spaces-only search text leaves hasSearchText false, so no signal; a space before x
        // still counts as text.
        TonesStoreWriter(store).setSearchText(QStringLiteral(" "));
        QCOMPARE(search.count(), 0);
        TonesStoreWriter(store).setSearchText(QStringLiteral(" x"));
        QCOMPARE(search.count(), 1);
    }

    // Cloud tones are recorded from last to first, then a local tone with no cloud match; the
    // Recent grid must list 1 to 4 in order, without the local tone.
    void recentListsMatchingRecentCloudTones()
    {
        RecentTones recent;
        const QList<CloudTone> cloud
            = { tone("1", QStringLiteral("Wild Roadhouse")), tone("2", QStringLiteral("Road Trip")),
                  tone("3", QStringLiteral("Ro ad Works")), tone("4", QStringLiteral("Glass Echo")) };
        for (auto it = cloud.crbegin(); it != cloud.crend(); ++it)
            recent.record(ToneReference::fromCloudTone(*it, {}));
        ToneReference saved;
        saved.id = QStringLiteral("local-1");
        saved.name = QStringLiteral("Road Saved");
        recent.record(saved);

        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        // On Browse the grid shows the store's own page tones and ignores the recent list.
        TonesStoreWriter(store).setTones({ tone("page") });
        QCOMPARE(ids(store.displayedTones(recent)), QStringList { "page" });

        TonesStoreWriter(store).setSource(ToneSource::Recent);
        QCOMPARE(ids(store.displayedTones(recent)), (QStringList { "1", "2", "3", "4" }));
        // The search is trimmed and matched without case, so ROAD matches Wild Roadhouse and Road
        // Trip but not Ro ad Works; a whitespace-only search shows all four again.
        TonesStoreWriter(store).setSearchText(QStringLiteral("\tROAD "));
        QCOMPARE(ids(store.displayedTones(recent)), (QStringList { "1", "2" }));
        TonesStoreWriter(store).setSearchText(QStringLiteral("   "));
        QCOMPARE(ids(store.displayedTones(recent)).size(), 4);
    }

    void listOperationsAlwaysNotify()
    {
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        TonesStoreWriter(store).setTones({ tone("a"), tone("b"), tone("a"), tone("c") });
        QSignalSpy changed(&store, &TonesStore::tonesChanged);

        // removeTone drops every tone with the id, here both copies of a, and notifies even when
        // no tone matches.
        TonesStoreWriter(store).removeTone(QStringLiteral("a"));
        QCOMPARE(ids(store.tones()), (QStringList { "b", "c" }));
        QCOMPARE(changed.count(), 1);
        TonesStoreWriter(store).removeTone(QStringLiteral("missing"));
        QCOMPARE(ids(store.tones()), (QStringList { "b", "c" }));
        QCOMPARE(changed.count(), 2);

        // An index past the end appends, so 7 on a list of 2 puts z last; index 0 puts y first;
        // each insert notifies, bringing the count to 4.
        TonesStoreWriter(store).insertTone(tone("z"), 7);
        QCOMPARE(ids(store.tones()), (QStringList { "b", "c", "z" }));
        TonesStoreWriter(store).insertTone(tone("y"), 0);
        QCOMPARE(ids(store.tones()), (QStringList { "y", "b", "c", "z" }));
        QCOMPARE(changed.count(), 4);

        ToneCachedPage page;
        page.tones = { tone("a"), tone("b"), tone("a") };
        page.hasMore = true;
        page.imageLoadSummary = { 1, 1, 1 };
        // removingTone returns a page without any tone of that id, with hasMore and the image
        // summary as they were.
        const ToneCachedPage without = page.removingTone(QStringLiteral("a"));
        QCOMPARE(ids(without.tones), QStringList { "b" });
        QVERIFY(without.hasMore);
        QCOMPARE(without.imageLoadSummary, page.imageLoadSummary);
    }

    void writesNotifyByTheFieldsRule_data()
    {
        QTest::addColumn<Write>("write");
        // Each row's first write must notify once; afterAgain is 1 when the field's rule sees the
        // second write as no change and 2 when it notifies.
        QTest::addColumn<int>("afterAgain"); // notifications after both writes

        const QImage red = picture(Qt::red);
        // A deep copy has equal pixels but its own cacheKey, so page images are compared by key,
        // not by content.
        const QImage redCopy = red.copy(); // equal pixels, another picture

        QTest::newRow("source, same") << Write { "sourceChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setSource(ToneSource::Favorites); },
            [](TonesStore &s) { TonesStoreWriter(s).setSource(ToneSource::Favorites); } }
                                      << 1;
        QTest::newRow("isLoading, same")
            << Write { "isLoadingChanged", [](TonesStore &s) { TonesStoreWriter(s).setIsLoading(false); },
                   [](TonesStore &s) { TonesStoreWriter(s).setIsLoading(false); } }
            << 1;
        QTest::newRow("isSending, other")
            << Write { "isSendingChanged", [](TonesStore &s) { TonesStoreWriter(s).setIsSending(true); },
                   [](TonesStore &s) { TonesStoreWriter(s).setIsSending(false); } }
            << 2;
        QTest::newRow("page, same") << Write { "pageChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setPage(4); },
            [](TonesStore &s) { TonesStoreWriter(s).setPage(4); } }
                                    << 1;
        QTest::newRow("hasMore, same")
            << Write { "hasMoreChanged", [](TonesStore &s) { TonesStoreWriter(s).setHasMore(false); },
                   [](TonesStore &s) { TonesStoreWriter(s).setHasMore(false); } }
            << 1;
        QTest::newRow("emptyLoadingStyle, same") << Write { "emptyLoadingStyleChanged",
            [](TonesStore &s) {
                TonesStoreWriter(s).setEmptyLoadingStyle(TonesStore::EmptyLoadingStyle::Skeleton);
            },
            [](TonesStore &s) {
                TonesStoreWriter(s).setEmptyLoadingStyle(TonesStore::EmptyLoadingStyle::Skeleton);
            } } << 1;
        QTest::newRow("error, same text") << Write { "errorChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setError(QStringLiteral("Down")); },
            [](TonesStore &s) { TonesStoreWriter(s).setError(QStringLiteral("Down")); } }
                                          << 1;
        // An empty error text and no error are different values, so moving from one to the other
        // notifies.
        QTest::newRow("error, empty text is not absent")
            << Write { "errorChanged", [](TonesStore &s) { TonesStoreWriter(s).setError(QString()); },
                   [](TonesStore &s) { TonesStoreWriter(s).setError(std::nullopt); } }
            << 2;
        QTest::newRow("searchText, same")
            << Write { "searchTextChanged", [](TonesStore &s) { TonesStoreWriter(s).setSearchText("fuzz"); },
                   [](TonesStore &s) { TonesStoreWriter(s).setSearchText("fuzz"); } }
            << 1;
        // Search text is compared untrimmed for its own signal, so a trailing space notifies
        // though hasSearchText stays true.
        QTest::newRow("searchText, spaces differ")
            << Write { "searchTextChanged", [](TonesStore &s) { TonesStoreWriter(s).setSearchText("fuzz"); },
                   [](TonesStore &s) { TonesStoreWriter(s).setSearchText("fuzz "); } }
            << 2;
        QTest::newRow("trigger, same") << Write { "pageTransitionTriggerChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setPageTransitionTrigger("next"); },
            [](TonesStore &s) { TonesStoreWriter(s).setPageTransitionTrigger("next"); } }
                                       << 1;
        QTest::newRow("prefetchedPage, same") << Write { "prefetchedPageChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setPrefetchedPage(3); },
            [](TonesStore &s) { TonesStoreWriter(s).setPrefetchedPage(3); } }
                                              << 1;
        QTest::newRow("prefetchedPage, cleared") << Write { "prefetchedPageChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setPrefetchedPage(3); },
            [](TonesStore &s) { TonesStoreWriter(s).setPrefetchedPage(std::nullopt); } }
                                                 << 2;
        QTest::newRow("pendingRenderPage, other") << Write { "pendingRenderPageChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setPendingRenderPage(2); },
            [](TonesStore &s) { TonesStoreWriter(s).setPendingRenderPage(5); } }
                                                  << 2;
        QTest::newRow("uptime, same") << Write { "pageTransitionStartUptimeChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setPageTransitionStartUptime(12.5); },
            [](TonesStore &s) { TonesStoreWriter(s).setPageTransitionStartUptime(12.5); } }
                                      << 1;
        // List writes are judged by id, like count and order: new names alone stay silent, while
        // another like count or another order notifies.
        QTest::newRow("tones, other names only") << Write { "tonesChanged",
            [](TonesStore &s) {
                TonesStoreWriter(s).setTones({ tone("a", "One", 3), tone("b") });
            },
            [](TonesStore &s) {
                TonesStoreWriter(s).setTones({ tone("a", "Renamed", 3), tone("b", "Other") });
            } } << 1;
        QTest::newRow("tones, like count") << Write { "tonesChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setTones({ tone("a", "One", 3) }); },
            [](TonesStore &s) { TonesStoreWriter(s).setTones({ tone("a", "One", 4) }); } }
                                           << 2;
        QTest::newRow("tones, order") << Write { "tonesChanged",
            [](TonesStore &s) {
                TonesStoreWriter(s).setTones({ tone("a"), tone("b") });
            },
            [](TonesStore &s) {
                TonesStoreWriter(s).setTones({ tone("b"), tone("a") });
            } } << 2;
        // A new description on the selected tone is silent, while another like count, liked flag
        // or clearing it notifies.
        QTest::newRow("selectedTone, other description") << Write { "selectedToneChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(tone("a", "One", 3)); },
            [](TonesStore &s) {
                CloudTone t = tone("a", "One", 3);
                t.description = QStringLiteral("changed");
                TonesStoreWriter(s).setSelectedTone(t);
            } } << 1;
        QTest::newRow("selectedTone, like count") << Write { "selectedToneChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(tone("a", "One", 3)); },
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(tone("a", "One", 4)); } }
                                                  << 2;
        QTest::newRow("selectedTone, liked") << Write { "selectedToneChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(tone("a", "One", 3)); },
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(tone("a", "One", 3, true)); } }
                                             << 2;
        QTest::newRow("selectedTone, cleared") << Write { "selectedToneChanged",
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(tone("a")); },
            [](TonesStore &s) { TonesStoreWriter(s).setSelectedTone(std::nullopt); } }
                                               << 2;
        QTest::newRow("pageImages, same picture") << Write { "pageImagesChanged",
            [red](TonesStore &s) {
                TonesStoreWriter(s).setPageImages({ { "k", red.cacheKey() } });
            },
            [red](TonesStore &s) {
                TonesStoreWriter(s).setPageImages({ { "k", red.cacheKey() } });
            } } << 1;
        QTest::newRow("pageImages, equal pixels, other picture") << Write { "pageImagesChanged",
            [red](TonesStore &s) {
                TonesStoreWriter(s).setPageImages({ { "k", red.cacheKey() } });
            },
            [redCopy](TonesStore &s) {
                TonesStoreWriter(s).setPageImages({ { "k", redCopy.cacheKey() } });
            } } << 2;
        QTest::newRow("pageImages, other key") << Write { "pageImagesChanged",
            [red](TonesStore &s) {
                TonesStoreWriter(s).setPageImages({ { "k", red.cacheKey() } });
            },
            [red](TonesStore &s) {
                TonesStoreWriter(s).setPageImages({ { "j", red.cacheKey() } });
            } } << 2;
        // pageCache and the image load summary notify on every write, even an equal one.
        QTest::newRow("pageCache, equal still notifies")
            << Write { "pageCacheChanged", [](TonesStore &s) { TonesStoreWriter(s).setPageCache({}); },
                   [](TonesStore &s) { TonesStoreWriter(s).setPageCache({}); } }
            << 2;
        QTest::newRow("summary, equal still notifies") << Write { "pageImageLoadSummaryChanged",
            [](TonesStore &s) {
                TonesStoreWriter(s).setPageImageLoadSummary({ 0, 0, 0 });
            },
            [](TonesStore &s) {
                TonesStoreWriter(s).setPageImageLoadSummary({ 0, 0, 0 });
            } } << 2;
    }

    void writesNotifyByTheFieldsRule()
    {
        QFETCH(Write, write);
        QFETCH(int, afterAgain);
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        // Finds the signal by its normalised name with (), fails on a name the store does not
        // declare, and spies on that meta-method so one body serves every row.
        const int index = store.metaObject()->indexOfSignal(
            QMetaObject::normalizedSignature((QByteArray(write.signal) + "()").constData()).constData());
        QVERIFY(index >= 0);
        QSignalSpy spy(&store, store.metaObject()->method(index));
        write.first(store);
        QCOMPARE(spy.count(), 1);
        write.again(store);
        QCOMPARE(spy.count(), afterAgain);
    }

    void silentWritesStoreTheNewValue()
    {
        StoreParts parts;
        TonesStore store(parts.clock, *parts.loader, *parts.listings);
        // A write judged no change still stores the new value: the new name and the new
        // description are read back though neither notified.
        TonesStoreWriter(store).setTones({ tone("a", "Old", 2) });
        TonesStoreWriter(store).setTones({ tone("a", "New", 2) });
        QCOMPARE(store.tones().first().name, QStringLiteral("New"));
        TonesStoreWriter(store).setSelectedTone(tone("a", "Old"));
        CloudTone described = tone("a", "Old");
        described.description = QStringLiteral("fresh");
        TonesStoreWriter(store).setSelectedTone(described);
        QCOMPARE(store.selectedTone()->description, std::optional<QString>(QStringLiteral("fresh")));
        // selectedToneDidChange is the static rule: none to none is no change, none to a tone is.
        QVERIFY(!TonesStore::selectedToneDidChange(std::nullopt, std::nullopt));
        QVERIFY(TonesStore::selectedToneDidChange(std::nullopt, tone("a")));
    }
};

// The moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestTonesStore)
#include "tst_tonesstore.moc"
