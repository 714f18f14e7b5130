// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// AuthClient: restore at start-up, the valid session before each authorised
// request, the token refresh and logout.
#include "AuthClient.h"
#include "CancellationToken.h"
#include "Clock.h"
#include "CloudLogging.h"
#include "ErrorInfo.h"
#include "KeychainCredentialStore.h"
#include "SignInEncoding.h"
#include "TaskResult.h"
#include "ToneShareClient.h"

#include <QPointer>
#include <QSettings>

QCoro::Task<bool> AuthClient::restore()
{
    return restoreFrom(generation(), false);
}

QCoro::Task<bool> AuthClient::restoreAfterUnlock()
{
    if (!m_restoreAwaitsUnlock || m_restoringAfterUnlock || !m_lockableStore
        || m_authState.kind() != AuthState::Kind::LoggedOut)
        co_return false;
    QPointer<AuthClient> self(this);
    m_restoringAfterUnlock = true;
    QCoro::Task<bool> asking = m_lockableStore->isStillLocked();
    const bool locked = co_await std::move(asking);
    if (!self)
        co_return false;
    bool restored = false;
    // Still wanted only while nobody signed in or out meanwhile.
    if (!locked && m_restoreAwaitsUnlock && m_authState.kind() == AuthState::Kind::LoggedOut) {
        qCInfo(lcCloudAuthClient, "Keyring unlocked; reading the stored session again");
        m_restoreAwaitsUnlock = false;
        apply(AuthEvent::loginRequested());
        ++m_signInCount;
        QCoro::Task<bool> restoring = restoreFrom(generation(), true);
        restored = co_await std::move(restoring);
        if (!self)
            co_return false;
    }
    m_restoringAfterUnlock = false;
    co_return restored;
}

QCoro::Task<bool> AuthClient::restoreFrom(Generation started, bool asSignIn)
{
    qCDebug(lcCloudAuthClient, "Attempting auth restore from keychain");
    QPointer<AuthClient> self(this);
    // At start-up the restore's own events; after an unlock, from signed
    // out, those of a sign-in with the stored tokens.
    const auto failed = [&] { apply(asSignIn ? AuthEvent::loginFailed() : AuthEvent::restoreFailed()); };
    const auto succeeded = [&](Session session) {
        apply(asSignIn ? AuthEvent::loginSucceeded(std::move(session))
                       : AuthEvent::restoreSucceeded(std::move(session)));
    };

    QCoro::Task<Result<StoredTokens, std::exception_ptr>> reading = captured(readTokens());
    const Result<StoredTokens, std::exception_ptr> stored = co_await std::move(reading);
    if (!self || !stored || isOvertaken(started))
        co_return false;
    if (!stored->isEmpty() && m_settings.value(QLatin1String(userDidLogOutKey), false).toBool()) {
        // A completed sign-in removes the flag, so these are what a logout
        // could not delete (the keyring refused, or was locked).
        qCInfo(lcCloudAuthClient, "Auth restore found tokens left by a logout; deleting them");
        QCoro::Task<void> deleting = deleteLeftoverTokens(*stored, started);
        co_await std::move(deleting);
        if (!self || isOvertaken(started))
            co_return false;
        failed();
        co_return false;
    }
    if (!stored->pgToken || !stored->accessToken || !stored->refreshToken) {
        // A locked keyring hides its items: read them again once it opens.
        m_restoreAwaitsUnlock = m_lockableStore && m_lockableStore->isLockedOut();
        if (m_restoreAwaitsUnlock)
            qCInfo(
                lcCloudAuthClient, "Auth restore found the keyring locked; will read it again once unlocked");
        else
            qCDebug(lcCloudAuthClient, "Auth restore skipped because required keychain values are missing");
        failed();
        co_return false;
    }
    const AuthTokens tokens { *stored->pgToken, *stored->accessToken, *stored->refreshToken };
    const QDateTime expiresAt = jwtExpiry(tokens.pgToken, now());

    if (expiresAt <= now()) {
        qCDebug(lcCloudAuthClient, "Stored PG token expired; attempting refresh");
        QCoro::Task<Result<Session, ErrorInfo>> refreshing
            = resultOf(refreshTokensFrom(tokens.accessToken, tokens.refreshToken, started));
        const Result<Session, ErrorInfo> refreshed = co_await std::move(refreshing);
        if (!self)
            co_return false;
        if (refreshed) {
            // The refresh told the state of a restore already.
            if (asSignIn)
                succeeded(*refreshed);
            qCInfo(lcCloudAuthClient, "Auth restore succeeded via token refresh");
            co_return true;
        }
        if (refreshed.error().isCancellation() || isOvertaken(started)) {
            qCDebug(lcCloudAuthClient, "Auth restore refresh cancelled; will retry");
            if (asSignIn && !isOvertaken(started))
                failed();
            co_return false;
        }
        // The refresh has no clearing case: a rejected access token keeps the store.
        qCCritical(lcCloudAuthClient, "Auth restore refresh failed (keeping keychain): %s",
            qUtf8Printable(refreshed.error().text));
        failed();
        co_return false;
    }

    m_api.setTokens(tokens);
    QCoro::Task<Result<User, ErrorInfo>> fetching = resultOf(m_api.fetchCurrentUser(std::nullopt));
    const Result<User, ErrorInfo> user = co_await std::move(fetching);
    if (!self)
        co_return false;
    if (isOvertaken(started) || (!user && user.error().isCancellation())) {
        qCDebug(lcCloudAuthClient, "Auth restore cancelled; will retry");
        if (asSignIn && !isOvertaken(started))
            failed();
        co_return false;
    }
    if (!user && user.error().kind == ErrorInfo::Kind::Unauthorized) {
        qCCritical(lcCloudAuthClient, "Auth restore failed: token rejected by server; clearing keychain");
        QCoro::Task<void> deleting = deleteStoredTokens(started);
        co_await std::move(deleting);
        if (!self || isOvertaken(started))
            co_return false;
        failed();
        co_return false;
    }
    if (!user) {
        qCCritical(lcCloudAuthClient, "Auth restore validation failed (keeping keychain): %s",
            qUtf8Printable(user.error().text));
        failed();
        co_return false;
    }

    m_settings.setValue(QLatin1String(lastEmailKey), user->email);
    succeeded(Session { *user, tokens, expiresAt });
    qCInfo(lcCloudAuthClient, "Auth restore succeeded with existing token for user <private>");
    co_return true;
}

QCoro::Task<QString> AuthClient::validSession()
{
    if (m_restoreAwaitsUnlock && m_authState.kind() == AuthState::Kind::LoggedOut) {
        // The keyring hid the session at start-up: perhaps it is open now.
        QPointer<AuthClient> self(this);
        QCoro::Task<bool> restoring = restoreAfterUnlock();
        co_await std::move(restoring);
        if (!self)
            throw CancelledError();
    }
    const Session *session = m_authState.session();
    if (!m_authState.isLoggedIn() || !session)
        throw ToneShareError::unauthorized();
    if (now().msecsTo(session->expiresAt) > refreshMarginSeconds * 1000) {
        qCDebug(lcCloudAuthClient, "Token refresh not needed yet");
        co_return QString::fromLatin1(usedExistingToken);
    }
    qCDebug(lcCloudAuthClient, "Refreshing auth token because expiry is within 5 minutes");
    const AuthTokens tokens = session->tokens;
    QCoro::Task<Session> refreshing
        = refreshTokensFrom(tokens.accessToken, tokens.refreshToken, generation());
    co_await std::move(refreshing);
    co_return QString::fromLatin1(refreshedFirst);
}

QCoro::Task<void> AuthClient::refreshTokens(QString accessToken, QString refreshToken)
{
    QCoro::Task<Session> refreshing
        = refreshTokensFrom(std::move(accessToken), std::move(refreshToken), generation());
    co_await std::move(refreshing);
}

QCoro::Task<Session> AuthClient::refreshTokensFrom(
    QString accessToken, QString refreshToken, Generation started)
{
    qCDebug(lcCloudAuthClient, "Starting token refresh flow");
    QPointer<AuthClient> self(this);
    const auto resumed = [&] {
        if (!self)
            throw CancelledError();
        checkCurrent(started);
    };

    // Calls in statements of their own: GCC 12 destroys temporaries of a
    // co_await expression twice.
    QCoro::Task<QString> exchanging = m_api.exchangePGToken(accessToken, std::nullopt);
    const QString pgToken = co_await std::move(exchanging);
    resumed();
    const AuthTokens tokens { pgToken, accessToken, refreshToken };
    QCoro::Task<void> storing = storeTokens(tokens, started);
    co_await std::move(storing);
    resumed();
    m_api.setTokens(tokens);

    QCoro::Task<User> fetching = m_api.fetchCurrentUser(std::nullopt);
    const User user = co_await std::move(fetching);
    resumed();
    Session session { user, tokens, jwtExpiry(tokens.pgToken, now()) };
    apply(AuthEvent::tokenRefreshed(session));
    qCInfo(lcCloudAuthClient, "Token refresh completed for user <private>");
    co_return session;
}

void AuthClient::logout()
{
    qCInfo(lcCloudAuthClient, "Logging out current user");
    // Every flow still running is overtaken from here on, and a session
    // the keyring hid stays where it is.
    ++m_logoutCount;
    m_restoreAwaitsUnlock = false;
    serverLogout(QPointer<ToneShareClient>(&m_api));
    // Takes its place in the store's lane now, so a later sign-in's tokens
    // are written after this deletion, never before it.
    deleteStoredTokens(std::nullopt);
    m_api.setTokens(std::nullopt);
    apply(AuthEvent::loggedOut());
    m_settings.setValue(QLatin1String(userDidLogOutKey), true);
}

QCoro::Task<void> AuthClient::serverLogout(QPointer<ToneShareClient> api)
{
    if (!api)
        co_return;
    // The web client clears its tokens on success only when they are still
    // those it logged out, so a newer sign-in keeps its own.  The user is
    // signed out locally whatever the service says.
    QCoro::Task<Result<void, std::exception_ptr>> loggingOut = captured(api->logout());
    (void)co_await std::move(loggingOut);
}
