#pragma once

// Every service a view environment holds, for tests: the services a test
// made itself are used as given, and the rig makes the rest.  The made ones
// stay with the rig; a view test builds any graph it likes this way, with no
// switch in the application's code.
//
// Made by default: the account on a fake keyring whose web client points at
// an address nobody answers (or, asked for, at a running stand-in of the web
// services), the tone store with its page loader and artwork warm-up, the
// picture cache and the saved tones in a folder of the rig's own, the recent
// tones, and desktop seams that record what they were asked.

#include "ArtworkAddressRule.h"
#include "ArtworkDecodeSize.h"
#include "AuthClient.h"
#include "Beeper.h"
#include "FakeCredentialStore.h"
#include "ImageCache.h"
#include "ImageMemoryDiskCache.h"
#include "LoginItem.h"
#include "RecentTones.h"
#include "TonePageImageWarmup.h"
#include "TonePageLoadCoordinator.h"
#include "ToneShareClient.h"
#include "ToneShareConfig.h"
#include "ToneShareListings.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "UrlOpener.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "WebClientFixture.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>
#include <optional>

// Answers as told and keeps every request.
struct RecordingLoginItem final : LoginItem
{
    bool enabled = false;
    bool fails = false;
    QList<bool> requests;

    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override
    {
        requests.append(on);
        if (fails)
            return false;
        enabled = on;
        return true;
    }
};

// Opens nothing; keeps every address.
struct RecordingUrlOpener final : UrlOpener
{
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

// Counts the beeps instead of ringing.
struct CountingBeeper final : Beeper
{
    int beeps = 0;
    void beep() override { ++beeps; }
};

// The services a test brings; each one left null is made by the rig.
struct ViewServicesGiven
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

class ViewServicesRig
{
public:
    using Given = ViewServicesGiven;

    ViewServicesRig(Clock &clock, QSettings &settings, const Given &given = {})
        : m_given(given)
    {
        QUrl userApi(QStringLiteral("http://127.0.0.1:9"));
        QUrl contentApi(QStringLiteral("http://127.0.0.1:9"));
        if (given.standInLibrarySize) {
            standIn = std::make_unique<ToneShareStandIn>(clock);
            standIn->setLibrarySize(*given.standInLibrarySize);
            standInStarted = standIn->start();
            userApi = standIn->userBaseUrl();
            contentApi = standIn->contentBaseUrl();
        }
        if (!given.auth) {
            client = std::make_unique<ToneShareClient>(
                network, clock, ToneShareEndpoints { userApi, contentApi }, &log);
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
            AuthClient &account = given.auth ? *given.auth : *auth;
            listings = std::make_unique<ToneShareListings>(account, account.api());
            store = std::make_unique<TonesStore>(
                clock, given.pageLoadCoordinator ? *given.pageLoadCoordinator : *loader, *listings);
        }
        if (!given.imageCache)
            images = std::make_unique<ImageCache>(*artwork);
        if (!given.userToneStore) {
            userTones = std::make_unique<UserToneStore>(folder.path() + "/UserTones.sqlite");
            userTones->open();
        }
    }

    ViewServices services(ZozavBLEManager &ble, Clock &clock, ObservableSettings &settings)
    {
        return ViewServices { ble, clock, settings, m_given.auth ? *m_given.auth : *auth,
            m_given.recentTones ? *m_given.recentTones : recentTones,
            m_given.userToneStore ? *m_given.userToneStore : *userTones,
            m_given.tonesStore ? *m_given.tonesStore : *store,
            m_given.pageLoadCoordinator ? *m_given.pageLoadCoordinator : *loader,
            m_given.imageWarmup ? *m_given.imageWarmup : *warmup,
            m_given.imageCache ? *m_given.imageCache : *images, loginItem, urlOpener, beeper };
    }

    // What the rig made (null where the test gave its own).
    QTemporaryDir folder;
    QNetworkAccessManager network;
    RecordingLog log;
    std::unique_ptr<ToneShareStandIn> standIn;
    bool standInStarted = false;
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
    RecordingLoginItem loginItem;
    RecordingUrlOpener urlOpener;
    CountingBeeper beeper;

private:
    Given m_given;
};
