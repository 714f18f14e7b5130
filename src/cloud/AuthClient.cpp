// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// AuthClient: construction, the state, the sign-in and the credential store.
// Restore, refresh and logout are in AuthClientSession.cpp.
#include "AuthClient.h"

#include "CancellationToken.h"
#include "Clock.h"
#include "CloudLogging.h"
#include "CredentialStore.h"
#include "KeychainCredentialStore.h"
#include "PKCEChallenge.h"
#include "ProcessEnvironment.h"
#include "SignInEncoding.h"
#include "TaskResult.h"
#include "ToneShareClient.h"
#include "TransportError.h"

#include <QCoro/QCoroFuture>
#include <QPointer>
#include <QSettings>

namespace {

// Each auth call is logged under the category "auth" with the given operation name and no third
// field.
WebRequestLogContext authContext(const char *operation)
{
    return WebRequestLogContext { QStringLiteral("auth"), QLatin1String(operation), std::nullopt };
}

} // namespace

AuthClient::AuthClient(ToneShareClient &api, KeychainCredentialStore &keychain, OAuthConfig config,
    Clock &clock, QSettings &settings, QObject *parent)
    : AuthClient(api, static_cast<CredentialStore &>(keychain), std::move(config), clock, settings, parent)
{
    // First in the store's lane: every later read and write waits for it.
    preloadStore(m_storeLane.take(), QPointer<KeychainCredentialStore>(&keychain));
    // Only this constructor records a lockable store, so only a Keychain-backed client restores
    // when an unlock is announced.
    m_lockableStore = &keychain;
    connect(&keychain, &KeychainCredentialStore::unlocked, this, &AuthClient::restoreAfterUnlock);
}

// The state starts as restoring until restore() moves it on.
AuthClient::AuthClient(ToneShareClient &api, CredentialStore &keychain, OAuthConfig config, Clock &clock,
    QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_authState(AuthState::restoring())
    , m_api(api)
    , m_keychain(keychain)
    , m_config(std::move(config))
    , m_clock(clock)
    , m_settings(settings)
{
}

AuthClient::~AuthClient() = default;

void AuthClient::setEnvironment(QHash<QString, QString> environment)
{
    m_environment = std::move(environment);
}

QDateTime AuthClient::now() const
{
    return m_clock.currentDateTime();
}

void AuthClient::apply(const AuthEvent &event)
{
    // The next state is computed before logging, so the debug line shows the transition from the
    // current state to the next.
    const AuthState next = m_authState.applying(event);
    qCDebug(lcCloudAuthClient, "Applying %s: %s -> %s", qUtf8Printable(event.logDescription()),
        qUtf8Printable(m_authState.logDescription()), qUtf8Printable(next.logDescription()));
    setAuthState(next);
}

void AuthClient::setAuthState(AuthState state)
{
    // The new state is always stored, even when its case is the same, but authStateChanged fires
    // only when the case differs.
    const bool changed = AuthState::caseDiffers(m_authState, state);
    m_authState = std::move(state);
    if (changed)
        Q_EMIT authStateChanged();
}

void AuthClient::checkCurrent(const Generation &started) const
{
    if (isOvertaken(started))
        throw CancelledError();
}

// --- Sign-in ----------------------------------------------------------------------

QCoro::Task<void> AuthClient::login(QString email, QString password)
{
    qCInfo(lcCloudAuthClient, "Starting login flow. emailLength=%ld passwordLength=%ld", long(email.size()),
        long(password.size()));
    // The event is applied before the count rises. The generation taken next includes this
    // sign-in, so every flow started earlier is overtaken from here on.
    apply(AuthEvent::loginRequested());
    ++m_signInCount;
    const Generation started = generation();
    QPointer<AuthClient> self(this);

    // captured turns a throw into a Result, so the overtaking check below runs before any error is
    // passed on.
    QCoro::Task<Result<void, std::exception_ptr>> running
        = captured(runLogin(std::move(email), std::move(password), started));
    const Result<void, std::exception_ptr> ran = co_await std::move(running);
    // The client may have been destroyed during the await, and then none of its members may be
    // touched.
    if (!self)
        throw CancelledError();
    if (ran)
        co_return;
    // An overtaken sign-in leaves the state to whoever overtook it.
    if (isOvertaken(started))
        throw CancelledError();
    // Only a current sign-in sets the state back to signed out; the step's exception is then
    // rethrown as it came.
    apply(AuthEvent::loginFailed());
    std::rethrow_exception(ran.error());
}

QCoro::Task<void> AuthClient::runLogin(QString email, QString password, Generation started)
{
    QPointer<AuthClient> self(this);
    // Called after each await. It throws CancelledError when the client is gone, or when a logout
    // or newer sign-in has come since `started`.
    const auto resumed = [&] {
        if (!self)
            throw CancelledError();
        checkCurrent(started);
    };

    const PKCEChallenge pkce = PKCEChallenge::generate();

    // 1. E-mail and password: a redirect that carries the authorization code.
    const ToneShareQuery signInQuery {
        { QStringLiteral("auth_type"), QStringLiteral("web") },
        { QStringLiteral("oauth"), QStringLiteral("1") },
        { QStringLiteral("response_type"), QStringLiteral("code") },
        { QStringLiteral("client_id"), m_config.clientId },
        { QStringLiteral("redirect_uri"), m_config.redirectUri },
        { QStringLiteral("scope"), m_config.scope },
        { QStringLiteral("state"), pkce.state },
        { QStringLiteral("code_challenge"), pkce.challenge },
        { QStringLiteral("code_challenge_method"), pkce.method },
    };
    const QMap<QString, QString> credentials { { QStringLiteral("email"), email },
        { QStringLiteral("password"), password } };
    // From here the password lives only in `credentials`, which the sign-in request sends.
    password.clear();
    // Every call is made in a statement of its own and its task awaited by
    // name: GCC 12 destroys temporaries of a co_await expression twice.
    QCoro::Task<SignInResponse> signingIn
        = m_api.postJSON(QStringLiteral("/signin"), signInQuery, credentials, authContext("login.signin"));
    const SignInResponse signIn = co_await std::move(signingIn);
    resumed();

    // The redirect must carry an authorization code; without one the reply counts as invalid.
    const std::optional<QString> code = authorizationCode(signIn.redirect);
    if (!code)
        throw ToneShareError::invalidResponse();

    // 2. The code and the verifier for the OAuth tokens.
    ToneShareRequest exchange
        = m_api.makeRequest(ToneShareClient::BaseAPI::User, QStringLiteral("/oauth/authorization"));
    exchange.method = "POST";
    exchange.setHeader("Content-Type", "application/x-www-form-urlencoded");
    exchange.carriesCredentials = true; // the code and its verifier
    const QMap<QString, QString> form {
        { QStringLiteral("client_id"), m_config.clientId },
        { QStringLiteral("code"), *code },
        { QStringLiteral("code_verifier"), pkce.verifier },
        { QStringLiteral("grant_type"), QStringLiteral("authorization_code") },
        { QStringLiteral("redirect_uri"), m_config.redirectUri },
    };
    // The encoded pairs are joined with '&' in the map's ascending key order.
    exchange.body = formURLEncode(form).join(u'&').toUtf8();
    QCoro::Task<APIResponse<OAuthAuthorizationResponse>> authorizing
        = m_api.sendEnveloped<OAuthAuthorizationResponse>(
            std::move(exchange), authContext("login.oauth_authorization"));
    const APIResponse<OAuthAuthorizationResponse> authorization = co_await std::move(authorizing);
    resumed();
    if (!authorization.data)
        throw ToneShareError::noData();

    // 3. The access token for a PG token.
    QCoro::Task<QString> exchanging
        = m_api.exchangePGToken(authorization.data->accessToken, authContext("login.pg_token"));
    const QString pgToken = co_await std::move(exchanging);
    resumed();

    // 4. The user, with the new tokens lent to the web client.
    const AuthTokens tokens { pgToken, authorization.data->accessToken, authorization.data->refreshToken };
    // The tokens are lent before the user fetch, because that fetch is authorised with them.
    m_api.setTokens(tokens);
    QCoro::Task<Result<User, std::exception_ptr>> fetching
        = captured(m_api.fetchCurrentUser(authContext("login.user_me")));
    const Result<User, std::exception_ptr> user = co_await std::move(fetching);
    // resumed() is not used here: an overtaken flow must first take back the tokens it lent.
    if (!self)
        throw CancelledError();
    if (isOvertaken(started)) {
        // A newer sign-in has not lent its own tokens yet: take ours back.
        if (m_api.tokens() == tokens)
            m_api.setTokens(std::nullopt);
        throw CancelledError();
    }
    if (!user)
        std::rethrow_exception(user.error());

    // 5. Keep the tokens and the e-mail as typed.
    QCoro::Task<void> storing = storeTokens(tokens, started);
    co_await std::move(storing);
    resumed();
    m_settings.setValue(QLatin1String(lastEmailKey), email);
    // Removing the flag lets later restores and automatic sign-ins go ahead.
    m_settings.remove(QLatin1String(userDidLogOutKey));

    // The session's expiry is read from the PG token, given the current time.
    const QDateTime expiresAt = jwtExpiry(tokens.pgToken, now());
    m_restoreAwaitsUnlock = false; // a new session in place of what the keyring hid
    apply(AuthEvent::loginSucceeded(Session { *user, tokens, expiresAt }));
    qCInfo(lcCloudAuthClient, "Login flow completed for user <private>");
}

QCoro::Task<bool> AuthClient::autoLoginIfConfigured()
{
    qCDebug(lcCloudAuthClient, "Attempting auto login if configured");
    // Already signed in, the environment is not read at all.
    if (m_authState.isLoggedIn())
        co_return true;
    if (m_settings.value(QLatin1String(userDidLogOutKey), false).toBool()) {
        qCDebug(lcCloudAuthClient, "Auto login skipped because user explicitly logged out");
        co_return false;
    }

    const QHash<QString, QString> environment = m_environment.value_or(processEnvironment());
    const QString credentialsName = QLatin1String(credentialsVariable);
    std::optional<std::pair<QString, QString>> pair;
    // A value that cannot be split leaves `pair` empty.
    if (environment.contains(credentialsName))
        pair = splitCredentialPair(environment.value(credentialsName));

    std::optional<QString> password;
    // Once the credentials variable exists, it alone decides. A malformed value means no password,
    // even when the password variable is set.
    if (environment.contains(credentialsName)) {
        if (pair)
            password = pair->second;
    } else if (environment.contains(QLatin1String(passwordVariable))) {
        password = environment.value(QLatin1String(passwordVariable));
    }
    if (!password || password->isEmpty()) {
        qCDebug(lcCloudAuthClient, "Auto login skipped because no configured password was found");
        co_return false;
    }

    std::optional<QString> email;
    if (environment.contains(credentialsName)) {
        // `pair` is set here. Had the credentials variable been present with `pair` empty,
        // `password` would have stayed empty and the check above would have returned.
        email = pair->first;
    } else if (environment.contains(QLatin1String(emailVariable))) {
        email = environment.value(QLatin1String(emailVariable));
    } else {
        // The last e-mail is used only when neither variable names one.
        const QVariant last = m_settings.value(QLatin1String(lastEmailKey));
        if (last.isValid())
            email = last.toString();
    }
    if (!email || email->isEmpty()) {
        qCDebug(lcCloudAuthClient, "Auto login skipped because no configured email was found");
        co_return false;
    }

    QPointer<AuthClient> self(this);
    // resultOf catches what login throws as an ErrorInfo, so this method never throws.
    QCoro::Task<Result<void, ErrorInfo>> signingIn = resultOf(login(*email, *password));
    const Result<void, ErrorInfo> signedIn = co_await std::move(signingIn);
    if (!self)
        co_return false;
    if (signedIn) {
        qCInfo(lcCloudAuthClient, "Auto login succeeded");
        co_return true;
    }
    const ErrorInfo &info = signedIn.error();
    if (info.isCancellation()) {
        // Overtaken by a logout or by another sign-in: not a failure of ours.
        qCDebug(lcCloudAuthClient, "Auto login cancelled");
        // Another flow may have signed in meanwhile, so the answer is the current state.
        co_return m_authState.isLoggedIn();
    }
    qCCritical(lcCloudAuthClient, "Auto login failed: %s", qUtf8Printable(info.text));
    co_return false;
}

// --- Credential store ---------------------------------------------------------------

QCoro::Task<void> AuthClient::preloadStore(SerialLane::Ticket ticket, QPointer<KeychainCredentialStore> store)
{
    // Awaiting the ticket keeps the preload in the lane's order; a store destroyed meanwhile is
    // skipped.
    co_await ticket.ready;
    if (store)
        co_await store->preload();
}

QCoro::Task<void> AuthClient::storeTokens(AuthTokens tokens, Generation started)
{
    QPointer<AuthClient> self(this);
    // The ticket is taken before the first await, so flows reach the store in the order they
    // called, not the order they resume.
    SerialLane::Ticket ticket = m_storeLane.take();
    co_await ticket.ready;
    if (!self)
        throw CancelledError();
    // A flow overtaken while waiting for its turn writes nothing.
    checkCurrent(started);

    CredentialStore &store = m_keychain;
    const std::pair<const char *, QString> items[] = {
        { CredentialStore::pgTokenKey, tokens.pgToken },
        { CredentialStore::accessTokenKey, tokens.accessToken },
        { CredentialStore::refreshTokenKey, tokens.refreshToken },
    };
    std::exception_ptr failure;
    for (const auto &[key, value] : items) {
        QCoro::Task<Result<void, std::exception_ptr>> writing
            = captured(store.set(value, QLatin1String(key)));
        const Result<void, std::exception_ptr> written = co_await std::move(writing);
        if (!self)
            throw CancelledError();
        if (!written)
            failure = written.error();
        else if (isOvertaken(started))
            failure = std::make_exception_ptr(CancelledError());
        if (failure)
            break;
    }
    if (!failure)
        co_return;

    // Never leave a mix of two sessions' tokens: remove all three.
    for (const auto &item : items) {
        QCoro::Task<Result<void, std::exception_ptr>> removing
            = captured(store.remove(QLatin1String(item.first)));
        (void)co_await std::move(removing);
    }
    // Removal errors are dropped; the caller sees the first write error or the cancellation.
    std::rethrow_exception(failure);
}

QCoro::Task<AuthClient::StoredTokens> AuthClient::readTokens()
{
    QPointer<AuthClient> self(this);
    SerialLane::Ticket ticket = m_storeLane.take();
    co_await ticket.ready;
    if (!self)
        throw CancelledError();
    // readTokensInTurn does its three reads in the turn taken here, as it requires.
    QCoro::Task<StoredTokens> reading = readTokensInTurn();
    StoredTokens stored = co_await std::move(reading);
    co_return stored;
}

QCoro::Task<AuthClient::StoredTokens> AuthClient::readTokensInTurn()
{
    QPointer<AuthClient> self(this);
    CredentialStore &store = m_keychain;
    std::optional<QString> values[3];
    const char *const keys[3]
        = { CredentialStore::pgTokenKey, CredentialStore::accessTokenKey, CredentialStore::refreshTokenKey };
    // Reads run one after another: PG, then access, then refresh. A missing item comes back empty,
    // so with only a refresh token stored the result is {nullopt, nullopt, token}.
    for (int i = 0; i < 3; ++i) {
        QCoro::Task<std::optional<QString>> reading = store.get(QLatin1String(keys[i]));
        values[i] = co_await std::move(reading);
        if (!self)
            throw CancelledError();
    }
    co_return StoredTokens { values[0], values[1], values[2] };
}

QCoro::Task<void> AuthClient::deleteLeftoverTokens(StoredTokens left, Generation started)
{
    QPointer<AuthClient> self(this);
    CredentialStore &store = m_keychain;
    SerialLane::Ticket ticket = m_storeLane.take();
    co_await ticket.ready;
    // A sign-in or logout since `started` now owns the store, so the leftovers are left alone.
    if (!self || isOvertaken(started))
        co_return;
    QCoro::Task<Result<StoredTokens, std::exception_ptr>> reading = captured(readTokensInTurn());
    const Result<StoredTokens, std::exception_ptr> now = co_await std::move(reading);
    // Deletion happens only while the store holds exactly what the logout left and the user is
    // still logged out. A sign-in in between changes the items or clears the flag, so its tokens
    // survive.
    if (!self || !now || *now != left || isOvertaken(started)
        || !m_settings.value(QLatin1String(userDidLogOutKey), false).toBool())
        co_return;
    // Still refused: the next start tries again.
    QCoro::Task<Result<void, std::exception_ptr>> deleting = captured(store.deleteAll());
    (void)co_await std::move(deleting);
}

QCoro::Task<void> AuthClient::deleteStoredTokens(std::optional<Generation> started)
{
    QPointer<AuthClient> self(this);
    // The store outlives the client: a logout's deletion is done even when
    // the client has gone meanwhile.
    CredentialStore &store = m_keychain;
    SerialLane::Ticket ticket = m_storeLane.take();
    co_await ticket.ready;
    // With a generation, a destroyed client or an overtaken flow skips the deletion. Without one,
    // the deletion always runs.
    if (started && (!self || isOvertaken(*started)))
        co_return;
    // A failing delete is not the caller's concern.
    QCoro::Task<Result<void, std::exception_ptr>> deleting = captured(store.deleteAll());
    (void)co_await std::move(deleting);
}
