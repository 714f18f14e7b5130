// AuthClient: restore at start-up, the valid session before each authorised
// request, the token refresh and logout.
#include "AuthClient.h"
#include "CancellationToken.h"
#include "Clock.h"
#include "CloudLogging.h"
#include "ErrorInfo.h"
#include "SignInEncoding.h"
#include "ToneShareClient.h"
#include "TransportError.h"

#include <QPointer>
#include <QSettings>

QCoro::Task<bool> AuthClient::restore()
{
    return restoreFrom(generation());
}

QCoro::Task<bool> AuthClient::restoreFrom(Generation started)
{
    qCDebug(lcAuthClient, "Attempting auth restore from keychain");
    QPointer<AuthClient> self(this);

    std::optional<StoredTokens> stored;
    QCoro::Task<StoredTokens> reading = readTokens();
    try {
        stored = co_await std::move(reading);
    } catch (...) {
    }
    if (!self || !stored || isOvertaken(started))
        co_return false;
    if (!stored->isEmpty() && m_settings.value(QLatin1String(userDidLogOutKey), false).toBool()) {
        // A completed sign-in removes the flag, so these are what a logout
        // could not delete (the keyring refused, or was locked).
        qCInfo(lcAuthClient, "Auth restore found tokens left by a logout; deleting them");
        QCoro::Task<void> deleting = deleteLeftoverTokens(*stored, started);
        co_await std::move(deleting);
        if (!self || isOvertaken(started))
            co_return false;
        apply(AuthEvent::restoreFailed());
        co_return false;
    }
    if (!stored->pgToken || !stored->accessToken || !stored->refreshToken) {
        qCDebug(lcAuthClient, "Auth restore skipped because required keychain values are missing");
        apply(AuthEvent::restoreFailed());
        co_return false;
    }
    const AuthTokens tokens { *stored->pgToken, *stored->accessToken, *stored->refreshToken };
    const QDateTime expiresAt = jwtExpiry(tokens.pgToken, now());

    std::exception_ptr failure;
    if (expiresAt <= now()) {
        qCDebug(lcAuthClient, "Stored PG token expired; attempting refresh");
        QCoro::Task<void> refreshing = refreshTokensFrom(tokens.accessToken, tokens.refreshToken, started);
        try {
            co_await std::move(refreshing);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return false;
        if (!failure) {
            qCInfo(lcAuthClient, "Auth restore succeeded via token refresh");
            co_return true;
        }
        if (errorInfo(failure).isCancellation() || isOvertaken(started)) {
            qCDebug(lcAuthClient, "Auth restore refresh cancelled; will retry");
            co_return false;
        }
        // The refresh has no clearing case: a rejected access token keeps the store.
        qCCritical(lcAuthClient, "Auth restore refresh failed (keeping keychain): %s",
            qUtf8Printable(describeError(failure)));
        apply(AuthEvent::restoreFailed());
        co_return false;
    }

    m_api.setTokens(tokens);
    std::optional<User> user;
    QCoro::Task<User> fetching = m_api.fetchCurrentUser(std::nullopt);
    try {
        user = co_await std::move(fetching);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return false;
    if (isOvertaken(started) || (failure && errorInfo(failure).isCancellation())) {
        qCDebug(lcAuthClient, "Auth restore cancelled; will retry");
        co_return false;
    }
    if (failure && errorInfo(failure).kind == ErrorInfo::Kind::Unauthorized) {
        qCCritical(lcAuthClient, "Auth restore failed: token rejected by server; clearing keychain");
        QCoro::Task<void> deleting = deleteStoredTokens(started);
        co_await std::move(deleting);
        if (!self || isOvertaken(started))
            co_return false;
        apply(AuthEvent::restoreFailed());
        co_return false;
    }
    if (failure) {
        qCCritical(lcAuthClient, "Auth restore validation failed (keeping keychain): %s",
            qUtf8Printable(describeError(failure)));
        apply(AuthEvent::restoreFailed());
        co_return false;
    }

    m_settings.setValue(QLatin1String(lastEmailKey), user->email);
    apply(AuthEvent::restoreSucceeded(Session { *user, tokens, expiresAt }));
    qCInfo(lcAuthClient, "Auth restore succeeded with existing token for user <private>");
    co_return true;
}

QCoro::Task<QString> AuthClient::validSession()
{
    const Session *session = m_authState.session();
    if (!m_authState.isLoggedIn() || !session)
        throw ToneShareError::unauthorized();
    if (now().msecsTo(session->expiresAt) > refreshMarginSeconds * 1000) {
        qCDebug(lcAuthClient, "Token refresh not needed yet");
        co_return QString::fromLatin1(usedExistingToken);
    }
    qCDebug(lcAuthClient, "Refreshing auth token because expiry is within 5 minutes");
    const AuthTokens tokens = session->tokens;
    QCoro::Task<void> refreshing = refreshTokensFrom(tokens.accessToken, tokens.refreshToken, generation());
    co_await std::move(refreshing);
    co_return QString::fromLatin1(refreshedFirst);
}

QCoro::Task<void> AuthClient::refreshTokens(QString accessToken, QString refreshToken)
{
    return refreshTokensFrom(std::move(accessToken), std::move(refreshToken), generation());
}

QCoro::Task<void> AuthClient::refreshTokensFrom(QString accessToken, QString refreshToken, Generation started)
{
    qCDebug(lcAuthClient, "Starting token refresh flow");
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
    apply(AuthEvent::tokenRefreshed(Session { user, tokens, jwtExpiry(tokens.pgToken, now()) }));
    qCInfo(lcAuthClient, "Token refresh completed for user <private>");
}

void AuthClient::logout()
{
    qCInfo(lcAuthClient, "Logging out current user");
    // Every flow still running is overtaken from here on.
    ++m_logoutCount;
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
    try {
        // The web client clears its tokens on success only when they are
        // still those it logged out, so a newer sign-in keeps its own.
        QCoro::Task<void> loggingOut = api->logout();
        co_await std::move(loggingOut);
    } catch (...) {
        // The user is signed out locally whatever the service says.
    }
}
