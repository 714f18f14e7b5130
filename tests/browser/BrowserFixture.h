#pragma once

// The tone browser's services over the stand-in on loopback and a simulated
// amp, all on one manual clock, put into a view environment as the
// application puts them: the account, the tone store with its page loader,
// the picture cache, the saved tones and the recent tones.
#include "AuthClient.h"
#include "FakeCredentialStore.h"
#include "ImageCache.h"
#include "RecentTones.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "TonesStoreWriter.h"
#include "UserToneStore.h"
#include "ViewFixture.h"
#include "WebClientFixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

struct BrowserFixture : ViewFixture
{
    explicit BrowserFixture(int librarySize = 30)
        : standIn(clock)
    {
        standIn.setLibrarySize(librarySize);
        started = standIn.start();
        client = std::make_unique<ToneShareClient>(
            network, clock, ToneShareEndpoints { standIn.userBaseUrl(), standIn.contentBaseUrl() }, &log);
        auth = std::make_unique<AuthClient>(*client, credentials, ToneShareConfig::oauthConfig(), clock);
        auth->setEnvironment({});
        listings = std::make_unique<ToneShareListings>(*auth, *client);
        const ArtworkAddressRule rule = ArtworkAddressRule::forService(standIn.contentBaseUrl());
        warmup = std::make_unique<TonePageImageWarmup>(network, clock, rule, folder.path() + "/warmup");
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
        store = std::make_unique<TonesStore>(clock, *loader, *listings);
        images = std::make_unique<ImageCache>(network, clock, rule, folder.path() + "/images");
        userTones = std::make_unique<UserToneStore>(folder.path() + "/UserTones.sqlite");
        (void)userTones->open();
        environment.setAuthClient(auth.get());
        environment.setTonesStore(store.get());
        environment.setToneShareListings(listings.get());
        environment.setImageCache(images.get());
        environment.setUserToneStore(userTones.get());
        environment.setRecentTones(&recents);
        environment.setPageLoadCoordinator(loader.get());
        environment.setImageWarmup(warmup.get());
    }

    ~BrowserFixture()
    {
        store->cancelTasks();
        clock.advance(600);
        (void)QTest::qWaitFor(
            [&] {
                const auto replies = network.findChildren<QNetworkReply *>();
                return loader->loadsInFlight() == 0
                    && std::none_of(replies.cbegin(), replies.cend(),
                        [](const QNetworkReply *reply) { return reply->isRunning(); });
            },
            5000);
        QTest::qWait(10);
        store.reset();
        loader.reset();
        warmup.reset();
    }

    // From `restoring` to `loggedOut`.
    bool signOutFirst()
    {
        const auto restored = runTask(auth->restore());
        return restored->finished && !auth->isLoggedIn();
    }

    // A complete sign-in with the stand-in's account.
    bool signIn()
    {
        if (auth->authState().kind() == AuthState::Kind::Restoring && !signOutFirst())
            return false;
        const auto done = runTask(auth->login(standIn.account().email, standIn.account().password));
        standIn.clearJournal();
        return done->finished && !done->error && auth->isLoggedIn();
    }

    // The store's fields, written directly to arrange a state.
    TonesStoreWriter write() { return TonesStoreWriter(*store); }

    // Runs the event loop until no page load runs and the store is idle.
    bool settle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                return loader->loadsInFlight() == 0 && !store->isLoading()
                    && !store->isPrefetchingSource(ToneSource::Favorites);
            },
            timeoutMs);
    }

    // Requests the stand-in received on `route` for `page` (any page: 0).
    int requests(ToneShareStandIn::Route route, qint64 page = 0) const
    {
        return int(std::count_if(standIn.journal().cbegin(), standIn.journal().cend(),
            [&](const ToneShareStandIn::JournalEntry &entry) {
                return entry.route == route
                    && (page == 0
                        || entry.request.queryValue(QStringLiteral("page")) == QString::number(page));
            }));
    }

    // A tone of the stand-in's library as the listing gives it.
    CloudTone listedTone(int index = 0, bool withPresetData = false) const
    {
        const StandInTone &tone = standIn.library().tones().at(index);
        const QJsonObject json
            = standIn.library().toJson(tone, 0, false, withPresetData, standIn.contentBaseUrl());
        Result<CloudTone> decoded = CloudTone::fromJson(QJsonValue(json), QStringLiteral("tone"));
        return decoded ? std::move(decoded).value() : CloudTone();
    }

    QTemporaryDir folder;
    QNetworkAccessManager network;
    RecordingLog log;
    ToneShareStandIn standIn;
    bool started = false;
    std::unique_ptr<ToneShareClient> client;
    FakeCredentialStore credentials;
    std::unique_ptr<AuthClient> auth;
    std::unique_ptr<ToneShareListings> listings;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<TonesStore> store;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<UserToneStore> userTones;
    RecentTones recents;
};
