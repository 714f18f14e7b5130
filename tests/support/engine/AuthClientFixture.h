// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AuthClient.h"
#include "CancellationToken.h"
#include "FakeCredentialStore.h"
#include "TestSettings.h"
#include "WebClientFixture.h"

#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>

#include <algorithm>

// The error a task ended with, CredentialStoreError included.
inline QString authErrorKind(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const CredentialStoreError &) {
        return QStringLiteral("credentialStore");
    } catch (...) {
    }
    return errorKind(error);
}

// A sign-in client on a fake credential store, its web client on a running
// stand-in, on virtual time, with an empty environment; its settings are the
// test's throw-away ones.
struct AuthClientFixture : WebClientFixture
{
    AuthClientFixture()
        : auth(*client, store, ToneShareConfig::oauthConfig(), clock, userDefaults)
    {
        auth.setEnvironment({});
    }

    // Lets requests still under way (a server logout nobody waits for)
    // finish, so no task is left suspended when the client goes.
    ~AuthClientFixture()
    {
        (void)QTest::qWaitFor(
            [&] {
                const auto replies = network.findChildren<QNetworkReply *>();
                return std::none_of(replies.cbegin(), replies.cend(),
                    [](const QNetworkReply *reply) { return reply->isRunning(); });
            },
            5000);
    }

    QString email() const { return standIn.account().email; }
    QString password() const { return standIn.account().password; }

    // From the initial `restoring` to `loggedOut` through a restore of an
    // empty store.
    void signOutFirst()
    {
        const auto restored = runTask(auth.restore());
        QVERIFY(restored->finished);
        QCOMPARE(auth.authState().kind(), AuthState::Kind::LoggedOut);
    }

    // A complete sign-in with the stand-in's account.
    void signIn()
    {
        signOutFirst();
        const auto done = runTask(auth.login(email(), password()));
        QVERIFY(done->finished);
        QCOMPARE(authErrorKind(done->error), QStringLiteral("none"));
        QVERIFY(auth.isLoggedIn());
        standIn.clearJournal();
    }

    // Puts tokens in the store as a sign-in of an earlier launch left them.
    AuthTokens storeSession(double pgLifetimeSeconds)
    {
        const AuthTokens tokens { standIn.issuePgToken(pgLifetimeSeconds), standIn.issueAccessToken(),
            QStringLiteral("rt-stored") };
        store.items.insert(QLatin1String(CredentialStore::pgTokenKey), tokens.pgToken);
        store.items.insert(QLatin1String(CredentialStore::accessTokenKey), tokens.accessToken);
        store.items.insert(QLatin1String(CredentialStore::refreshTokenKey), tokens.refreshToken);
        return tokens;
    }

    std::optional<AuthTokens> storedTokens() const
    {
        const auto pg = store.items.constFind(QLatin1String(CredentialStore::pgTokenKey));
        const auto access = store.items.constFind(QLatin1String(CredentialStore::accessTokenKey));
        const auto refresh = store.items.constFind(QLatin1String(CredentialStore::refreshTokenKey));
        if (pg == store.items.cend() || access == store.items.cend() || refresh == store.items.cend())
            return std::nullopt;
        return AuthTokens { *pg, *access, *refresh };
    }

    // The routes the stand-in received, in order.
    QList<ToneShareStandIn::Route> routes() const
    {
        QList<ToneShareStandIn::Route> result;
        for (const auto &entry : standIn.journal())
            result.append(entry.route);
        return result;
    }

    // The first request the stand-in received on `route`, or null.
    const StandInRequest *received(ToneShareStandIn::Route route) const
    {
        for (const auto &entry : standIn.journal()) {
            if (entry.route == route)
                return &entry.request;
        }
        return nullptr;
    }

    // Runs the event loop until the stand-in has received a request on `route`.
    bool waitForRequest(ToneShareStandIn::Route route, int count = 1)
    {
        return QTest::qWaitFor([&] { return int(routes().count(route)) >= count; }, 10000);
    }

    // Runs the event loop until the store has done `operation` (for example
    // "deleteAll") at least once.
    bool waitForStore(const QString &operation)
    {
        return QTest::qWaitFor([&] { return store.journal.contains(operation); }, 10000);
    }

    TestSettings testSettings;
    QSettings userDefaults;
    FakeCredentialStore store;
    AuthClient auth;
};
