#pragma once

// The tone browser's services over the stand-in on loopback and a simulated
// amp, all on one manual clock, in a view environment as the application
// builds it: the account, the tone store with its page loader, the picture
// cache, the saved tones and the recent tones (the rig's, on its stand-in).
#include "AuthClient.h"
#include "FakeCredentialStore.h"
#include "ImageCache.h"
#include "ImageMemoryDiskCache.h"
#include "RecentTones.h"
#include "ToneArtworkFrames.h"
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
        // Pictures are decoded for the tone views' frames on a screen of one
        // pixel a point, as the application does.
        : ViewFixture(ViewServicesRig::Given {
            .standInLibrarySize = librarySize, .artworkDecodeSize = ToneArtworkFrames::decodeSize(1) })
    {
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
        images.reset();
        warmup.reset();
        artwork.reset();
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

    // The rig's services under the names the browser's tests use.
    QTemporaryDir &folder = rig.folder;
    QNetworkAccessManager &network = rig.network;
    RecordingLog &log = rig.log;
    ToneShareStandIn &standIn = *rig.standIn;
    bool started = rig.standInStarted;
    std::unique_ptr<ToneShareClient> &client = rig.client;
    FakeCredentialStore &credentials = rig.credentials;
    std::unique_ptr<AuthClient> &auth = rig.auth;
    std::unique_ptr<ImageMemoryDiskCache> &artwork = rig.artwork;
    std::unique_ptr<TonePageImageWarmup> &warmup = rig.warmup;
    std::unique_ptr<TonePageLoadCoordinator> &loader = rig.loader;
    std::unique_ptr<ToneShareListings> &listings = rig.listings;
    std::unique_ptr<TonesStore> &store = rig.store;
    std::unique_ptr<ImageCache> &images = rig.images;
    std::unique_ptr<UserToneStore> &userTones = rig.userTones;
    RecentTones &recents = rig.recentTones;
};
