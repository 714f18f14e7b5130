#pragma once

#include "AuthEvent.h"
#include "AuthState.h"
#include "AuthTokens.h"
#include "CancellationToken.h"
#include "CloudTone.h"
#include "SerialLane.h"
#include "ToneShareConfig.h"
#include "ToneShareRequest.h"
#include "User.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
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

    // --- ToneShare listings ----------------------------------------------------
    // One page of a listing of the content service for the tone browser.
    // Each makes sure of the session first (validSession(): its error is
    // thrown and nothing is sent or logged), then sends one GET with the PG
    // token ("JWT "), the query "page", "page_size", "preset_for" = "zozav",
    // "signal_chain_type" = "in1" (plus "order", and "keyword" for the
    // search, sent as given), logged as ("toneshare", operation, the session
    // note), and returns the bare JSON array of tones.  Throws the web
    // client's errors unchanged (CancelledError when `cancel` fires).

    // "/v2/preset", logged "get_tones": the public listing.
    QCoro::Task<QList<CloudTone>> fetchTones(
        qint64 page, qint64 pageSize, QString order, CancellationToken cancel = {});
    // "/v2/user_like", logged "get_user_liked_tones": the user's liked tones.
    QCoro::Task<QList<CloudTone>> fetchLikedTones(
        qint64 page, qint64 pageSize, QString order, CancellationToken cancel = {});
    // "/v2/user_create", logged "get_user_tones": the user's own uploads (no
    // order).
    QCoro::Task<QList<CloudTone>> fetchCreatedTones(
        qint64 page, qint64 pageSize, CancellationToken cancel = {});
    // "/v3/presets", logged "search_tones": the search (an empty keyword is
    // sent as it is).
    QCoro::Task<QList<CloudTone>> searchTones(
        QString keyword, qint64 page, qint64 pageSize, QString order, CancellationToken cancel = {});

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
    QCoro::Task<void> refreshTokensFrom(QString accessToken, QString refreshToken, Generation started);
    QCoro::Task<bool> restoreFrom(Generation started);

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

    // The common steps of the four listings.
    static QCoro::Task<QList<CloudTone>> fetchListing(QPointer<AuthClient> self, QString path,
        QString operation, ToneShareQuery query, CancellationToken cancel);
    static ToneShareQuery listingQuery(qint64 page, qint64 pageSize);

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
};
