#pragma once

#include "AuthClientFixture.h"
#include "FakeCredentialStore.h"
#include "LibraryLogging.h"
#include "ManualClock.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "TonesStore.h"
#include "TonesStoreWriter.h"

#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// The page loader and the listings a store needs, with nothing behind them
// (no service, nobody signed in): for tests of the store's own state.
struct StoreParts
{
    StoreParts()
        : warmup(network, clock, ArtworkAddressRule(), folder.path())
        , loader(warmup)
        , api(network, clock, ToneShareEndpoints {}, nullptr)
        , auth(api, credentials, ToneShareConfig::oauthConfig(), clock, userDefaults)
        , listings(auth, api)
    {
    }

    QTemporaryDir folder;
    ManualClock clock;
    QNetworkAccessManager network;
    TonePageImageWarmup warmup;
    TonePageLoadCoordinator loader;
    FakeCredentialStore credentials;
    QSettings userDefaults;
    ToneShareClient api;
    AuthClient auth;
    ToneShareListings listings;
};

// A store on a signed-in sign-in client whose services are the stand-in on
// loopback, with the shared page loader and an artwork folder of its own,
// on virtual time.
struct StoreFixture : AuthClientFixture
{
    explicit StoreFixture(int librarySize = 70)
        : listings(auth, *client)
    {
        standIn.setLibrarySize(librarySize);
        warmup = std::make_unique<TonePageImageWarmup>(
            network, clock, ArtworkAddressRule::forService(standIn.contentBaseUrl()), folder.path());
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
        store = std::make_unique<TonesStore>(clock, *loader, listings);
        signIn();
    }

    ~StoreFixture()
    {
        store->cancelTasks();
        // Lets what is still under way run out before the parts go.
        clock.advance(600);
        (void)QTest::qWaitFor([&] { return loader->loadsInFlight() == 0; }, 5000);
        QTest::qWait(10);
        store.reset();
        loader.reset();
        warmup.reset();
    }

    // As the source picker does it.
    void switchTo(ToneSource to) { store->showSource(to); }

    // The view's first appearance: page 1, then the background loads.
    bool start()
    {
        const auto loaded = runTask(store->loadFirstPage());
        return loaded->finished && settle();
    }

    // The store's fields, written directly to arrange a state.
    TonesStoreWriter write() { return TonesStoreWriter(*store); }

    // Runs the event loop until no page load is running and the store is
    // not loading.
    bool settle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                return loader->loadsInFlight() == 0 && !store->isLoading()
                    && !store->isPrefetchingSource(ToneSource::Favorites);
            },
            timeoutMs);
    }

    // Requests on `route` the stand-in received for `page` (any page: 0).
    int requests(ToneShareStandIn::Route route, qint64 page = 0) const
    {
        int count = 0;
        for (const auto &entry : standIn.journal()) {
            if (entry.route != route)
                continue;
            if (page == 0 || entry.request.queryValue(QStringLiteral("page")) == QString::number(page))
                ++count;
        }
        return count;
    }

    QStringList ids(const QList<CloudTone> &tones) const
    {
        QStringList result;
        for (const CloudTone &tone : tones)
            result.append(tone.id);
        return result;
    }

    // Likes tones on the service directly, as another device would.
    bool likeOnService(const QStringList &toneIds)
    {
        for (const QString &id : toneIds) {
            const auto done = runTask(auth.api().likeTone(id, std::nullopt));
            if (!done->finished || done->error)
                return false;
        }
        standIn.clearJournal();
        return true;
    }

    ToneShareListings listings;
    QTemporaryDir folder;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<TonesStore> store;
};
