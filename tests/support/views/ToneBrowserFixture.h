#pragma once

#include "AuthClientFixture.h"
#include "ImageCache.h"
#include "ImageMemoryDiskCache.h"
#include "RecentTones.h"
#include "ToneArtworkFrames.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareListings.h"
#include "TonesStore.h"
#include "TonesStoreWriter.h"
#include "UserToneStore.h"
#include "ViewFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <memory>

// The tone browser's own services: the tone store on the ToneShare
// stand-in, on the web's clock, the recent tones and a saved-tone store of
// its own.  Made before the view environment that holds them.
struct ToneBrowserServices
{
    explicit ToneBrowserServices(int librarySize)
        : listings(web.auth, *web.client)
        , saved(folder.filePath(QStringLiteral("UserTones.sqlite")))
    {
        web.standIn.setLibrarySize(librarySize);
        // One cache of pictures under the warm-up and the views, as the
        // application has it on a screen of one pixel a point.
        artwork = std::make_unique<ImageMemoryDiskCache>(web.network, web.clock,
            ArtworkAddressRule::forService(web.standIn.contentBaseUrl()),
            folder.filePath(QStringLiteral("art")), ToneArtworkFrames::decodeSize(1));
        warmup = std::make_unique<TonePageImageWarmup>(*artwork);
        images = std::make_unique<ImageCache>(*artwork);
        loader = std::make_unique<TonePageLoadCoordinator>(*warmup);
        store = std::make_unique<TonesStore>(web.clock, *loader, listings);
        (void)saved.open();
    }

    ViewServicesRig::Given given()
    {
        ViewServicesRig::Given services;
        services.auth = &web.auth;
        services.recentTones = &recents;
        services.userToneStore = &saved;
        services.tonesStore = store.get();
        services.pageLoadCoordinator = loader.get();
        services.imageWarmup = warmup.get();
        services.imageCache = images.get();
        return services;
    }

    AuthClientFixture web;
    ToneShareListings listings;
    QTemporaryDir folder;
    std::unique_ptr<ImageMemoryDiskCache> artwork;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<TonesStore> store;
    RecentTones recents;
    UserToneStore saved;
};

// Everything the tone browser's views read, as the application wires it:
// a view environment over a simulated amp, the tone store on the ToneShare
// stand-in (signed in unless asked otherwise), the recent tones recording
// every tone the amp is sent, and a saved-tone store of its own.
struct ToneBrowserFixture : ToneBrowserServices, ViewFixture
{
    static constexpr const char *ampId = "AA:BB:CC:00:00:01";

    explicit ToneBrowserFixture(int librarySize = 70, bool signIn = true)
        : ToneBrowserServices(librarySize)
        , ViewFixture(given())
    {
        manager->setOnToneSent([this](const ToneReference &reference) { recents.record(reference); });
        if (signIn)
            web.signIn();
        else
            web.signOutFirst();
    }

    ~ToneBrowserFixture()
    {
        store->cancelTasks();
        web.clock.advance(600);
        (void)QTest::qWaitFor([&] { return loader->loadsInFlight() == 0; }, 5000);
        QTest::qWait(10);
        store.reset();
        loader.reset();
        images.reset();
        warmup.reset();
        artwork.reset();
    }

    // As the source picker does it.
    void switchTo(ToneSource to) { store->showSource(to); }

    // The screen's first appearance: page 1, then the background loads.
    bool start()
    {
        const auto loaded = runTask(store->loadFirstPage());
        return loaded->finished && settle();
    }

    // The store's fields, written directly to arrange a state.
    TonesStoreWriter write() { return TonesStoreWriter(*store); }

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
        for (const auto &entry : web.standIn.journal()) {
            if (entry.route != route)
                continue;
            if (page == 0 || entry.request.queryValue(QStringLiteral("page")) == QString::number(page))
                ++count;
        }
        return count;
    }

    // A saved tone of the seven-effect test tone under `name`, stored.
    UserTone saveTone(const QString &name, bool favorite = false)
    {
        QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/tone-payload-seven-effects.json"));
        (void)file.open(QIODevice::ReadOnly);
        const Result<ZozavTonePayload> payload = ZozavTonePayload::fromJson(file.readAll());
        Result<UserTone> tone = UserTone::create(name, *payload, QStringLiteral("Twin"), clock);
        UserTone record = *tone;
        record.isFavorited = favorite;
        (void)saved.insert(record);
        return record;
    }

    // A saved tone whose stored JSON does not read as a tone.
    UserTone saveUndecodableTone(const QString &name)
    {
        UserTone record = saveTone(name);
        record.payloadJSON = "{\"not\": \"a tone\"}";
        (void)saved.update(record);
        return record;
    }

    bool connectAmp()
    {
        central->addAmp(QLatin1String(ampId), QStringLiteral("Zozav 2"));
        return connectTo(QLatin1String(ampId));
    }
};
