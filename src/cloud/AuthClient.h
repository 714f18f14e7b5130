// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AuthEvent.h"
#include "AuthState.h"
#include "AuthTokens.h"
#include "SerialLane.h"
#include "ToneShareConfig.h"
#include "User.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QSettings;
class Clock;
class CredentialStore;
class KeychainCredentialStore;
class ToneShareClient;

// The one sign-in client of the application.  It signs the user in to the
// account service (e-mail and password, an OAuth 2 authorization-code
// exchange with PKCE, the exchange of the access token for a PG token and the
// user fetch), keeps the session in its observable `authState`, stores the
// three tokens in the credential store and lends them to the web client.  It
// restores the session at start-up, refreshes the PG token before it runs
// out, signs in automatically from the environment and logs out.
//
// The state changes only by applying an AuthEvent; observers hear only of a
// change of case.  Main thread only.
//
// Overlapping flows: a logout, and a sign-in started later, overtake every
// flow that was running; an overtaken flow stops at its next resume with
// CancelledError, writes nothing more and applies no event.  Concurrent
// refreshes do not overtake each other: the last to finish wins.  Every
// access to the credential store runs one at a time in the order the flows
// asked for it, and the three tokens are written as one unit: when a write
// fails (or the flow is overtaken halfway) all three items are removed, so
// the store never holds a mix of two sessions' tokens.
class AuthClient final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(AuthState authState READ authState NOTIFY authStateChanged)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn NOTIFY authStateChanged)

public:
    // Notes for the web-request log of an authorised request.
    static constexpr auto usedExistingToken = "used_existing_token";
    static constexpr auto refreshedFirst = "refreshed_first";
    // validSession() refreshes a token that has this little left, or less.
    static constexpr qint64 refreshMarginSeconds = 300;

    // Settings keys.
    static constexpr auto lastEmailKey = "last_email";
    static constexpr auto userDidLogOutKey = "userDidLogOut";

    // Environment variables of the automatic sign-in.
    static constexpr auto credentialsVariable = "ZOZAV_CREDENTIALS";
    static constexpr auto emailVariable = "ZOZAV_EMAIL";
    static constexpr auto passwordVariable = "ZOZAV_PASSWORD";

    // `api`, `keychain`, `clock` and `settings` (where the last e-mail and the
    // explicit logout are kept) must outlive the client.  The Keychain store
    // is preloaded before the client first uses it.
    AuthClient(ToneShareClient &api, KeychainCredentialStore &keychain, OAuthConfig config, Clock &clock,
        QSettings &settings, QObject *parent = nullptr);
    AuthClient(ToneShareClient &api, CredentialStore &keychain, OAuthConfig config, Clock &clock,
        QSettings &settings, QObject *parent = nullptr);
    ~AuthClient() override;

    AuthState authState() const { return m_authState; }
    bool isLoggedIn() const { return m_authState.isLoggedIn(); }
    ToneShareClient &api() const { return m_api; }
    const OAuthConfig &config() const { return m_config; }

    // The environment the automatic sign-in reads; the process environment
    // (taken once per process) unless one is set.
    void setEnvironment(QHash<QString, QString> environment);

    // --- Sign-in --------------------------------------------------------------

    // Signs in with the e-mail and password as typed.  On return the session
    // is stored and the state is signed in (from the signed-out state).  On
    // failure the state goes back to signed out and the failing step's error
    // is thrown unchanged: ToneShareError, TransportError or
    // CredentialStoreError.  A sign-in overtaken by a logout or a newer
    // sign-in throws CancelledError and changes nothing, which a caller
    // ignores.
    QCoro::Task<void> login(QString email, QString password);

    // Signs in from "ZOZAV_CREDENTIALS" ("e-mail:password"), else from
    // "ZOZAV_PASSWORD" with "ZOZAV_EMAIL" or the last e-mail signed in with,
    // unless the user logged out explicitly.  True when signed in at the end.
    // Never throws.
    QCoro::Task<bool> autoLoginIfConfigured();

    // --- Session ----------------------------------------------------------------

    // At start-up: the session from the stored tokens, refreshed first when
    // the PG token has expired.  True when signed in.  A token the service
    // rejects (401 on the user fetch) deletes the stored tokens; every other
    // failure keeps them.  Tokens found while "userDidLogOut" is set are what
    // a logout could not delete (a completed sign-in removes the flag): they
    // are deleted again and nobody is signed in.  Never throws.
    //
    // A Keychain store that was locked hides the tokens: the restore ends
    // signed out, and the session is restored once the store tells that it
    // is unlocked, or at the next validSession() that finds it open,
    // whichever comes first, as a sign-in with the stored tokens (signing
    // in, then signed in or out).  A sign-in or a logout meanwhile ends that.
    QCoro::Task<bool> restore();

    // Before an authorised request: makes sure the PG token has more than 300 s
    // left, refreshing it otherwise, and returns the note for the request's
    // log ("used_existing_token" or "refreshed_first").  Throws
    // ToneShareError::unauthorized() when not signed in, and whatever the
    // refresh throws.
    QCoro::Task<QString> validSession();

    // Exchanges the access token for a new PG token, stores the three tokens,
    // fetches the user and applies the new session.  Throws the web client's
    // and the credential store's errors unchanged.
    QCoro::Task<void> refreshTokens(QString accessToken, QString refreshToken);

    // Ends the session at once: tells the account service in the background
    // (its outcome is dropped), deletes the stored tokens, clears the web
    // client's tokens, signs out and remembers that the user logged out.
    void logout();

Q_SIGNALS:
    // The state's case changed.
    void authStateChanged();

private:
    // Counts of logouts and sign-ins started; a flow that began under other
    // counts has been overtaken.
    struct Generation
    {
        quint64 logouts = 0;
        quint64 signIns = 0;
        bool operator==(const Generation &) const = default;
    };

    void apply(const AuthEvent &event);
    void setAuthState(AuthState state);
    Generation generation() const { return { m_logoutCount, m_signInCount }; }
    bool isOvertaken(const Generation &started) const { return generation() != started; }
    // Throws CancelledError when the flow has been overtaken.
    void checkCurrent(const Generation &started) const;
    QDateTime now() const;

    QCoro::Task<void> runLogin(QString email, QString password, Generation started);
    // The new session, applied already.
    QCoro::Task<Session> refreshTokensFrom(QString accessToken, QString refreshToken, Generation started);
    // `asSignIn`: from signed out after the keyring opened, raising the
    // sign-in's events (the caller raised loginRequested) in place of the
    // restore's.
    QCoro::Task<bool> restoreFrom(Generation started, bool asSignIn);
    // The restore once more, when the keyring hid the session and is open
    // now; true when signed in at the end.
    QCoro::Task<bool> restoreAfterUnlock();

    // The three tokens as one unit of the credential store (see above).
    QCoro::Task<void> storeTokens(AuthTokens tokens, Generation started);
    struct StoredTokens
    {
        std::optional<QString> pgToken;
        std::optional<QString> accessToken;
        std::optional<QString> refreshToken;

        bool isEmpty() const { return !pgToken && !accessToken && !refreshToken; }
        bool operator==(const StoredTokens &) const = default;
    };
    QCoro::Task<StoredTokens> readTokens();
    // Reads the three items; the caller holds the store's turn.
    QCoro::Task<StoredTokens> readTokensInTurn();
    // Deletes what a logout could not, in one turn of the store: only while
    // the items are still `left` and the user is still logged out, so a
    // sign-in's new tokens are never taken for leftovers.  Errors are ignored.
    QCoro::Task<void> deleteLeftoverTokens(StoredTokens left, Generation started);
    // Deletes every item of the store unless the flow has been overtaken;
    // errors are ignored.
    QCoro::Task<void> deleteStoredTokens(std::optional<Generation> started);

    // Background work that nobody waits for.
    static QCoro::Task<void> preloadStore(SerialLane::Ticket ticket, QPointer<KeychainCredentialStore> store);
    static QCoro::Task<void> serverLogout(QPointer<ToneShareClient> api);

    AuthState m_authState;
    ToneShareClient &m_api;
    CredentialStore &m_keychain;
    OAuthConfig m_config;
    Clock &m_clock;
    QSettings &m_settings;
    std::optional<QHash<QString, QString>> m_environment;
    SerialLane m_storeLane;
    quint64 m_logoutCount = 0;
    quint64 m_signInCount = 0;
    // The Keychain store, when that is the store: it tells of a lock.
    QPointer<KeychainCredentialStore> m_lockableStore;
    // The restore found the keyring locked; nobody signed in or out since.
    bool m_restoreAwaitsUnlock = false;
    bool m_restoringAfterUnlock = false;
};
