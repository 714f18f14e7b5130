// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The tone services as the application wires them, for tests: the account
// and its web client, the tone store with its page loader and artwork
// warm-up, the picture cache, the saved tones and the recent tones.  The
// services a test made itself are used as given and the rig makes the rest;
// what it made stays with it.
//
// By default the web client points at an address nobody answers; asked for,
// it talks to a running stand-in of the web services instead.  Everything
// runs on the clock the test hands in.
//
// A rig that cannot set itself up (the stand-in does not start, the saved
// tones do not open, the sign-in fails) stops the test run with the reason:
// no test goes on over a half-built rig.

#include "ArtworkAddressRule.h"
#include "ArtworkDecodeSize.h"
#include "AuthClient.h"
#include "CloudTone.h"
#include "FakeCredentialStore.h"
#include "ImageCache.h"
#include "ImageMemoryDiskCache.h"
#include "ManualClock.h"
#include "RecentTones.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "TonesStoreWriter.h"
#include "UserTone.h"
#include "UserToneStore.h"
#include "WebClientFixture.h"
#include "ZozavTonePayload.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <memory>
#include <optional>

// Stops the test run: a fixture that cannot build what its tests stand on.
[[noreturn]] inline void failRigSetUp(const char *step, const QString &reason)
{
    qFatal("test rig could not set up (%s): %s", step, qPrintable(reason));
}

// The services a test brings; each one left null is made by the rig.
struct ToneServicesGiven
{
    AuthClient *auth = nullptr;
    RecentTones *recentTones = nullptr;
    UserToneStore *userToneStore = nullptr;
    TonesStore *tonesStore = nullptr;
    TonePageLoadCoordinator *pageLoadCoordinator = nullptr;
    TonePageImageWarmup *imageWarmup = nullptr;
    ImageCache *imageCache = nullptr;
    // Set: the rig's account, pictures and tone store talk to a running
    // stand-in of the web services with this many tones in its library.
    std::optional<int> standInLibrarySize = std::nullopt;
    // What the rig's cache of pictures decodes them to (whole by default).
    ArtworkDecodeSize artworkDecodeSize = {};
};

// Where the rig's account is when a fixture hands it to its tests.
enum class AccountAtStart {
    Restoring, // as a launch finds it: nothing restored yet
    SignedOut, // restored from an empty keyring
    SignedIn, // signed in with the stand-in's account
};

class ToneServicesRig
{
public:
    using Given = ToneServicesGiven;

    ToneServicesRig(ManualClock &clock, QSettings &settings, const Given &given = {})
        : m_clock(clock)
        , m_given(given)
    {
        QUrl userApi(QStringLiteral("http://127.0.0.1:9"));
        QUrl contentApi(QStringLiteral("http://127.0.0.1:9"));
        if (given.standInLibrarySize) {
            standIn = std::make_unique<ToneShareStandIn>(clock);
            standIn->setLibrarySize(*given.standInLibrarySize);
            if (!standIn->start())
                failRigSetUp("stand-in", QStringLiteral("the stand-in of the web services did not start"));
            userApi = standIn->userBaseUrl();
            contentApi = standIn->contentBaseUrl();
        }
        if (!given.auth) {
            client = std::make_unique<ToneShareClient>(
                network, clock, ToneShareEndpoints { userApi, contentApi }, &webLog);
            auth = std::make_unique<AuthClient>(
                *client, credentials, ToneShareConfig::oauthConfig(), clock, settings);
            auth->setEnvironment({});
        }
        const ArtworkAddressRule rule
            = standIn ? ArtworkAddressRule::forService(contentApi) : ArtworkAddressRule();
        // One cache of pictures under the warm-up and the views, as the
        // application has it.
        if (!given.imageWarmup || !given.imageCache)
            artwork = std::make_unique<ImageMemoryDiskCache>(
                network, clock, rule, folder.path() + "/art", given.artworkDecodeSize);
        if (!given.imageWarmup)
            warmup = std::make_unique<TonePageImageWarmup>(*artwork);
        if (!given.pageLoadCoordinator)
            loader
                = std::make_unique<TonePageLoadCoordinator>(given.imageWarmup ? *given.imageWarmup : *warmup);
        if (!given.tonesStore) {
            listings = std::make_unique<ToneShareListings>(account(), account().api());
            store = std::make_unique<TonesStore>(clock, pageLoader(), *listings);
        }
        if (!given.imageCache)
            images = std::make_unique<ImageCache>(*artwork);
        if (!given.userToneStore) {
            userTones = std::make_unique<UserToneStore>(folder.path() + "/UserTones.sqlite");
            if (const Result<void> opened = userTones->open(); !opened)
                failRigSetUp("saved tones", opened.error());
        }
    }

    // Cancels the store's work and lets what is still under way (page
    // loads, picture downloads, a logout nobody waits for) run out before
    // the services go: a task still waiting on a reply when its network
    // goes never resumes.
    ~ToneServicesRig()
    {
        if (store)
            store->cancelTasks();
        if (standIn)
            m_clock.advance(600);
        const bool drained = QTest::qWaitFor(
            [&] {
                const auto replies = network.findChildren<QNetworkReply *>();
                return (!loader || loader->loadsInFlight() == 0)
                    && std::none_of(replies.cbegin(), replies.cend(),
                        [](const QNetworkReply *reply) { return reply->isRunning(); });
            },
            5000);
        if (!drained)
            qWarning("test rig: page loads or web requests still running after 5 s at teardown");
        QTest::qWait(10);
    }

    ToneServicesRig(const ToneServicesRig &) = delete;
    ToneServicesRig &operator=(const ToneServicesRig &) = delete;

    // The services in use, the given ones or the rig's.
    AuthClient &account() const { return m_given.auth ? *m_given.auth : *auth; }
    UserToneStore &savedTones() const { return m_given.userToneStore ? *m_given.userToneStore : *userTones; }
    TonesStore &tonesStore() const { return m_given.tonesStore ? *m_given.tonesStore : *store; }
    TonePageLoadCoordinator &pageLoader() const
    {
        return m_given.pageLoadCoordinator ? *m_given.pageLoadCoordinator : *loader;
    }

    // From `restoring` to `loggedOut`, through a restore of an empty keyring.
    bool signOutFirst()
    {
        const auto restored = runTask(account().restore());
        return restored->finished && !account().isLoggedIn();
    }

    // A complete sign-in with the stand-in's account (signed in already:
    // nothing to do).  The stand-in forgets the requests it took.
    bool signIn()
    {
        if (account().authState().kind() == AuthState::Kind::Restoring && !signOutFirst())
            return false;
        if (!account().isLoggedIn()) {
            const auto done = runTask(account().login(standIn->account().email, standIn->account().password));
            if (!done->finished || done->error)
                return false;
        }
        standIn->clearJournal();
        return account().isLoggedIn();
    }

    // Puts the account where a fixture's tests expect it.
    void startAs(AccountAtStart start)
    {
        if (start == AccountAtStart::SignedIn && !signIn())
            failRigSetUp("sign-in", QStringLiteral("the stand-in's account did not sign in"));
        if (start == AccountAtStart::SignedOut && !signOutFirst())
            failRigSetUp("sign-out", QStringLiteral("restoring from an empty keyring did not sign out"));
    }

    // As the source picker does it.
    void switchTo(ToneSource to) { tonesStore().showSource(to); }

    // The first appearance of the tones: page 1, then the background loads.
    bool start()
    {
        const auto loaded = runTask(tonesStore().loadFirstPage());
        return loaded->finished && settle();
    }

    // The store's fields, written directly to arrange a state.
    TonesStoreWriter write() { return TonesStoreWriter(tonesStore()); }

    // Runs the event loop until no page load runs and the store is idle.
    bool settle(int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                return pageLoader().loadsInFlight() == 0 && !tonesStore().isLoading()
                    && !tonesStore().isPrefetchingSource(ToneSource::Favorites);
            },
            timeoutMs);
    }

    // Requests the stand-in received on `route` for `page` (any page: 0).
    int requests(ToneShareStandIn::Route route, qint64 page = 0) const
    {
        return int(std::count_if(standIn->journal().cbegin(), standIn->journal().cend(),
            [&](const ToneShareStandIn::JournalEntry &entry) {
                return entry.route == route
                    && (page == 0
                        || entry.request.queryValue(QStringLiteral("page")) == QString::number(page));
            }));
    }

    // Runs the event loop until the stand-in has received `count` requests
    // on `route`.
    bool waitForRequest(ToneShareStandIn::Route route, int count = 1)
    {
        return QTest::qWaitFor([&] { return requests(route) >= count; }, 10000);
    }

    static QStringList ids(const QList<CloudTone> &tones)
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
            const auto done = runTask(account().api().likeTone(id, std::nullopt));
            if (!done->finished || done->error)
                return false;
        }
        standIn->clearJournal();
        return true;
    }

    // A tone of the stand-in's library as the listing gives it.
    CloudTone listedTone(int index = 0, bool withPresetData = false) const
    {
        const StandInTone &tone = standIn->library().tones().at(index);
        const QJsonObject json
            = standIn->library().toJson(tone, 0, false, withPresetData, standIn->contentBaseUrl());
        Result<CloudTone> decoded = CloudTone::fromJson(QJsonValue(json), QStringLiteral("tone"));
        if (!decoded)
            failRigSetUp("listed tone", QStringLiteral("the stand-in's tone %1 does not decode").arg(index));
        return std::move(decoded).value();
    }

    // A saved tone of the seven-effect test tone under `name`, stored.
    UserTone saveTone(const QString &name, bool favorite = false)
    {
        QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/tone-payload-seven-effects.json"));
        if (!file.open(QIODevice::ReadOnly))
            failRigSetUp("saved tone", file.fileName() + QStringLiteral(": ") + file.errorString());
        const Result<ZozavTonePayload> payload = ZozavTonePayload::fromJson(file.readAll());
        if (!payload)
            failRigSetUp("saved tone", file.fileName() + QStringLiteral(" does not read as a tone"));
        Result<UserTone> tone = UserTone::create(name, *payload, QStringLiteral("Twin"), m_clock);
        if (!tone)
            failRigSetUp("saved tone", tone.error());
        UserTone record = *tone;
        record.isFavorited = favorite;
        if (const Result<void> inserted = savedTones().insert(record); !inserted)
            failRigSetUp("saved tone", inserted.error());
        return record;
    }

    // A saved tone whose stored JSON does not read as a tone.
    UserTone saveUndecodableTone(const QString &name)
    {
        UserTone record = saveTone(name);
        record.payloadJSON = "{\"not\": \"a tone\"}";
        if (const Result<void> updated = savedTones().update(record); !updated)
            failRigSetUp("undecodable saved tone", updated.error());
        return record;
    }

    // What the rig made (null where the test gave its own).
    QTemporaryDir folder;
    QNetworkAccessManager network;
    RecordingLog webLog;
    std::unique_ptr<ToneShareStandIn> standIn;
    FakeCredentialStore credentials;
    std::unique_ptr<ToneShareClient> client;
    std::unique_ptr<AuthClient> auth;
    std::unique_ptr<ImageMemoryDiskCache> artwork;
    std::unique_ptr<TonePageImageWarmup> warmup;
    std::unique_ptr<TonePageLoadCoordinator> loader;
    std::unique_ptr<ToneShareListings> listings;
    std::unique_ptr<TonesStore> store;
    std::unique_ptr<ImageCache> images;
    std::unique_ptr<UserToneStore> userTones;
    RecentTones recentTones;

protected:
    ManualClock &m_clock;
    Given m_given;
};
