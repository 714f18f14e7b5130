// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the account flows leave in the web-request log file and in the system
// log: one line per logged request in the log's format, and never a
// password, a token, an authorization code or the user's e-mail.
#include "APILogStore.h"
#include "AuthClientFixture.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimeZone>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// Every Qt message logged during the test case, prefixed with its category name, in arrival order.
// The secret checks search these.
QStringList g_messages;
// The handler and filter that were active before initTestCase. They are chained to while ours are
// installed and put back in cleanupTestCase.
QtMessageHandler g_previousHandler = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

// Records the message, then forwards it so output still reaches wherever it went before.
void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // A message without a category gets an empty prefix instead of dereferencing null.
    g_messages.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Every level of our own categories is on, whatever the environment says.
void enableOurCategories(QLoggingCategory *category)
{
    // The previous filter runs first, so ours only switches debug and info on for the prefixed
    // categories and leaves the rest as that filter set them.
    if (g_previousFilter)
        g_previousFilter(category);
    if (QByteArray(category->categoryName()).startsWith("ampwright.")) {
        // Lower levels are enabled so the secret check also covers debug and info lines. Otherwise
        // it could pass merely because those lines were filtered out.
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
    }
}

} // namespace

// Installs a message handler and a category filter for the whole test case, so every Qt log line
// is collected. Each test then also writes the web-request log, formats lines itself, and searches
// both logs for the secrets the account flows sent.
class TestAuthLogging : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        // The filter goes in before the handler. Qt applies a new filter to the categories that
        // already exist at once.
        g_previousFilter = QLoggingCategory::installFilter(enableOurCategories);
        g_previousHandler = qInstallMessageHandler(captureMessage);
    }

    void cleanupTestCase()
    {
        // Restored in the reverse order of installation.
        qInstallMessageHandler(g_previousHandler);
        QLoggingCategory::installFilter(g_previousFilter);
    }

    // Runs a whole account life cycle with a real day log. It then checks every line's format, the
    // sequence of operations, and that no collected secret appears in the file or in the Qt
    // messages.
    void noSecretsAndOneLinePerRequest()
    {
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        AuthClientFixture f;
        QVERIFY(f.started);
        APILogStore apiLog(f.clock, true, logs.path(), 14, 20, QTimeZone::utc());
        // Attached to the network client, so every logged request also lands in a file under
        // logs.path().
        f.client->setLog(&apiLog);

        ToneShareStandIn::Account account = f.standIn.account();
        // The password contains '&', '=' and '+', which form encoding rewrites. Sign-in must still
        // work, and the log must show neither form of it.
        account.password = QStringLiteral("Sesame&open=now+42");
        f.standIn.setAccount(account);
        // The user types an upper-cased e-mail. Both spellings are secrets, and the Qt messages
        // are searched without regard to case.
        const QString typedEmail = account.email.toUpper();
        QStringList secrets { account.password, account.email, typedEmail };
        // Called after each step because tokens change at refresh and every sign-in sends a new
        // code and verifier. Collecting only at the end would miss the earlier ones.
        const auto keepSecrets = [&] {
            const AuthState state = f.auth.authState();
            if (const Session *session = state.session())
                secrets << session->tokens.pgToken << session->tokens.accessToken
                        << session->tokens.refreshToken;
            for (const auto &entry : f.standIn.journal()) {
                // The code and code_verifier are taken from the form bodies the service actually
                // received.
                for (const auto &[key, value] : formDecode(entry.request.body)) {
                    if (key == u"code" || key == u"code_verifier")
                        secrets << value;
                }
            }
        };

        // Sign in, refresh, restore on a second launch, a wrong password,
        // a sign-in whose user fetch is refused, then log out.
        f.signOutFirst();
        QCOMPARE(authErrorKind(runTask(f.auth.login(typedEmail, account.password))->error),
            QStringLiteral("none"));
        keepSecrets();
        // An hour on the fixture clock makes the session's token stale, so validSession reports
        // that it refreshed first.
        f.clock.advance(3600);
        QCOMPARE(
            runTask(f.auth.validSession())->value, std::optional<QString>(QStringLiteral("refreshed_first")));
        keepSecrets();
        {
            // A second AuthClient on the same store restores the saved session, as a later launch
            // would. The block destroys it before the logout.
            AuthClient second(*f.client, f.store, ToneShareConfig::oauthConfig(), f.clock, f.userDefaults);
            QCOMPARE(runTask(second.restore())->value, std::optional<bool>(true));
        }
        f.auth.logout();
        // Waits until the service has received the logout request before the next step starts.
        QVERIFY(f.waitForRequest(Route::Logout));
        // Auto login reads the credentials from this environment entry, here with a wrong
        // password. The log-out flag is removed so the attempt is made at all.
        f.auth.setEnvironment({ { "ZOZAV_CREDENTIALS", typedEmail + QStringLiteral(":wrong&pass") } });
        QSettings().remove(QLatin1String(AuthClient::userDidLogOutKey));
        QCOMPARE(runTask(f.auth.autoLoginIfConfigured())->value, std::optional<bool>(false));
        // Refusing the user fetch lets this sign-in pass signin, code exchange and PG token, and
        // fail only at its last request.
        f.standIn.setFault(
            Route::UserMe, Fault::withStatus(401, R"({"status":0,"error":"no"})", "application/json"));
        QCOMPARE(authErrorKind(runTask(f.auth.login(typedEmail, account.password))->error),
            QStringLiteral("unauthorized"));
        keepSecrets();
        // Added last, after the failed attempts that sent it.
        secrets << QStringLiteral("wrong&pass");
        // Blocks until the log store has written everything, so the file read below is complete.
        apiLog.waitForIdle();

        // The web-request log: one file, one line per logged request.
        const QStringList files = QDir(logs.path()).entryList({ QStringLiteral("*.log") }, QDir::Files);
        QCOMPARE(files, QStringList { QStringLiteral("api-2026-01-15.log") });
        QFile file(QDir(logs.path()).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.endsWith(u'\n'));
        // The file ends in a newline. Chopping it keeps split() from adding an empty last line.
        const QStringList lines = text.chopped(1).split(u'\n');

        // Four requests for the first sign-in, then the logout, the failed auto login's signin,
        // and the four requests of the sign-in whose user fetch was refused. The refresh and the
        // restore add no line here.
        const QStringList expected { "login.signin success", "login.oauth_authorization success",
            "login.pg_token success", "login.user_me success", "logout.logout success",
            "login.signin api_error", "login.signin success", "login.oauth_authorization success",
            "login.pg_token success", "login.user_me unauthorized" };
        // Fixes every field of a line: UTC timestamp with milliseconds, source and auth_state
        // constants, local host, zero retries, and body kinds from a closed set. Capture 1 is the
        // operation and capture 5 the outcome.
        const QRegularExpression format(QStringLiteral(
            R"(^\[\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z\] source=auth operation=(\S+) auth_state=n/a )"
            R"(method=(GET|POST) host=127\.0\.0\.1 path=(/\S*) status=(\d+) outcome=(\S+) retries=0 )"
            R"(duration_ms=\d+ request_bytes=\d+ response_bytes=\d+ request_content_type=\S+ )"
            R"(response_content_type=\S+ request_body=(none|empty|json|form|text|binary) )"
            R"(response_body=(none|empty|json|form|text|binary) response_shape=\S+ error=\S+$)"));
        QStringList seen;
        for (const QString &line : lines) {
            const QRegularExpressionMatch match = format.match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            seen << match.captured(1) + u' ' + match.captured(5);
        }
        QCOMPARE(seen, expected);
        // The code exchange's body is logged only as the kind "form", never its fields.
        QVERIFY(lines.at(1).contains(u"request_body=form"));
        QVERIFY(lines.at(0).contains(u"path=/signin status=200"));

        // Neither log holds a secret.
        QVERIFY(secrets.size() > 10);
        for (const QString &secret : std::as_const(secrets)) {
            // An empty string is contained in every text, so it would make the checks below
            // meaningless.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!text.contains(secret), qPrintable(secret));
            for (const QString &message : std::as_const(g_messages))
                QVERIFY2(!message.contains(secret, Qt::CaseInsensitive), qPrintable(message));
        }

        // The account's lines tell lengths and hide the user.
        const QString all = g_messages.join(u'\n');
        // The account lines report the lengths of what was typed, and write <private> wherever the
        // user would appear.
        QVERIFY(all.contains(QStringLiteral("Starting login flow. emailLength=%1 passwordLength=%2")
                                 .arg(typedEmail.size())
                                 .arg(account.password.size())));
        QVERIFY(all.contains(u"Login flow completed for user <private>"));
        QVERIFY(all.contains(u"Token refresh completed for user <private>"));
        QVERIFY(all.contains(u"Auth restore succeeded with existing token for user <private>"));
        // Either text is accepted for the failed auto login.
        QVERIFY(all.contains(u"Auto login failed: Zozav API is experiencing downtime.")
            || all.contains(u"Auto login failed: API error 0"));
        QVERIFY(all.contains(u"loggedIn(<private>)"));
    }

    // A server that echoes the request in its error reply: the sign-in's
    // password, the code exchange's code and verifier, the access token of
    // the PG-token exchange and the PG token of the user fetch reach the
    // reply, so of those requests the log keeps the status and the length,
    // never the reply's text or shape.
    void echoedRequestsLeaveNoSecretInTheLog_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error"); // what the log says instead
        QTest::addColumn<int>("carried"); // secrets sent up to the echo
        const QString downtime = QStringLiteral("Zozav API is experiencing downtime.");
        QTest::newRow("sign-in, 422 echo")
            << Route::SignIn << Fault::echoing(422, Fault::Echo::Body) << "client_error" << downtime << 1;
        QTest::newRow("sign-in, envelope echo")
            << Route::SignIn << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0") << 1;
        QTest::newRow("code exchange, 400 echo")
            << Route::OAuthAuthorization << Fault::echoing(400, Fault::Echo::Body) << "client_error"
            << downtime << 3;
        QTest::newRow("code exchange, envelope echo")
            << Route::OAuthAuthorization << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0") << 3;
        QTest::newRow("PG token, 500 echo")
            << Route::PgToken << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime << 4;
        QTest::newRow("PG token, envelope echo")
            << Route::PgToken << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0") << 4;
        QTest::newRow("user, 500 echo")
            << Route::UserMe << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime << 5;
        QTest::newRow("user, envelope echo")
            << Route::UserMe << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0") << 5;
    }

    void echoedRequestsLeaveNoSecretInTheLog()
    {
        QFETCH(Route, route);
        QFETCH(Fault, fault);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        QFETCH(int, carried);
        AuthClientFixture f;
        QVERIFY(f.started);
        f.signOutFirst();
        f.standIn.setFault(route, fault);

        // Whatever the status or echo, the login fails with apiError.
        const auto done = runTask(f.auth.login(f.email(), f.password()));
        QVERIFY(done->finished);
        QCOMPARE(authErrorKind(done->error), QStringLiteral("apiError"));

        // What the echo carried.
        QStringList secrets { f.password() };
        // Walks every request the service received up to the echo, collecting form codes and
        // Bearer values.
        for (const auto &entry : f.standIn.journal()) {
            for (const auto &[key, value] : formDecode(entry.request.body)) {
                if (key == u"code" || key == u"code_verifier")
                    secrets << value;
            }
            const QByteArray authorization = entry.request.header("Authorization");
            // mid(7) drops the seven characters of "Bearer ".
            if (authorization.startsWith("Bearer "))
                secrets << QString::fromUtf8(authorization.mid(7));
        }
        QCOMPARE(secrets.size(), carried);

        // The last log entry is the failing request; the journal's last route confirms it was the
        // echoing one.
        const WebRequestLogEntry failed = f.log.entries.last();
        QCOMPARE(f.standIn.journal().last().route, route);
        // Used only to format the entry into a line, the same way the day log would.
        APILogStore format(f.clock, true, QStringLiteral("/unused"));
        const QString line = format.format(failed);
        for (const QString &secret : std::as_const(secrets)) {
            QVERIFY(!secret.isEmpty());
            // As sent, and as the log would blank it.
            QVERIFY2(!line.contains(secret), qPrintable(line));
            QVERIFY2(!line.contains(ToneShareClient::logSafeText(secret)), qPrintable(line));
        }
        QCOMPARE(failed.outcome, outcome);
        QCOMPARE(failed.errorDescription.value_or(QString()), error);
        // The reply body is not kept; only its size is, as withheld bytes. That number appears
        // both as response_bytes and in response_shape.
        QVERIFY(!failed.responseData);
        QVERIFY(failed.withheldResponseBytes.value_or(0) > 0);
        QVERIFY2(line.contains(QStringLiteral(" response_bytes=%1 ").arg(*failed.withheldResponseBytes)),
            qPrintable(line));
        QVERIFY2(
            line.contains(
                QStringLiteral(" response_shape=withheld[%1_bytes] ").arg(*failed.withheldResponseBytes)),
            qPrintable(line));
    }

    // The same echo for every request that carries the PG token: the
    // listings, a tone's details, likes and the user fetch.  The day log
    // gets the status and the length, never the token, in a text or a key.
    void echoedTokenRequestsLeaveNoTokenInTheLog_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error"); // what the log says instead
        const QString downtime = QStringLiteral("Zozav API is experiencing downtime.");
        const QString notAuthenticated = QStringLiteral("Not authenticated");
        QTest::newRow("browse, 400 echo")
            << Route::Tones << Fault::echoing(400, Fault::Echo::Body) << "client_error" << downtime;
        QTest::newRow("liked, 500 echo")
            << Route::LikedTones << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime;
        QTest::newRow("own uploads, 429 echo")
            << Route::CreatedTones << Fault::echoing(429, Fault::Echo::Body) << "rate_limited" << downtime;
        QTest::newRow("search, 302 echo") << Route::SearchTones << Fault::echoing(302, Fault::Echo::Body)
                                          << "http_error" << QStringLiteral("API error 302");
        // Where a list is expected, a 200 echo object is logged as malformed, with the decoding
        // path as its error text.
        QTest::newRow("search, echo in a 200 object")
            << Route::SearchTones << Fault::echoing(200, Fault::Echo::EnvelopeError) << "malformed_response"
            << QStringLiteral("$: expected an array");
        QTest::newRow("details, 500 echo")
            << Route::ToneDetail << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime;
        QTest::newRow("details, 401 echo") << Route::ToneDetail << Fault::echoing(401, Fault::Echo::Body)
                                           << "unauthorized" << notAuthenticated;
        QTest::newRow("details, echo in a 200 object")
            << Route::ToneDetail << Fault::echoing(200, Fault::Echo::EnvelopeError) << "malformed_response"
            << QStringLiteral("$._id: required key is missing");
        QTest::newRow("like, 400 echo")
            << Route::Like << Fault::echoing(400, Fault::Echo::Body) << "client_error" << downtime;
        QTest::newRow("unlike, 500 echo")
            << Route::Unlike << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime;
        QTest::newRow("user, 500 echo")
            << Route::UserMe << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime;
        QTest::newRow("user, envelope echo")
            << Route::UserMe << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0");
    }

    void echoedTokenRequestsLeaveNoTokenInTheLog()
    {
        QFETCH(Route, route);
        QFETCH(Fault, fault);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        // Works on the network client directly, so each row sends exactly one request carrying the
        // PG token.
        WebClientFixture f;
        QVERIFY(f.started);
        APILogStore apiLog(f.clock, true, logs.path(), 14, 20, QTimeZone::utc());
        f.client->setLog(&apiLog);
        f.signIn();
        // Read after sign-in: the token the echoing request will carry.
        const QString token = f.client->tokens()->pgToken;
        f.standIn.setFault(route, fault);

        ToneShareClient &client = *f.client;
        const WebRequestLogContext context { QStringLiteral("toneshare"), QStringLiteral("echo"),
            std::nullopt };
        // Builds a content request for the given path with page=1 and decodes the reply as a tone
        // list. Only the outcome's error is returned.
        const auto listing = [&](const char *path) {
            return runTask(client.sendDecoded<QList<CloudTone>>(client.makeContentRequest(QLatin1String(path),
                                                                    { { QStringLiteral("page"), "1" } }),
                               context))
                ->error;
        };
        std::exception_ptr failure;
        // Each route is reached through the client call that uses it. A route without one fails
        // the row.
        switch (route) {
        case Route::Tones:
            failure = listing("/v2/preset");
            break;
        case Route::LikedTones:
            failure = listing("/v2/user_like");
            break;
        case Route::CreatedTones:
            failure = listing("/v2/user_create");
            break;
        case Route::SearchTones:
            failure = listing("/v3/presets");
            break;
        case Route::ToneDetail:
            failure = runTask(client.fetchToneDetails(QStringLiteral("t-1"), std::nullopt))->error;
            break;
        case Route::Like:
            failure = runTask(client.likeTone(QStringLiteral("t-1"), std::nullopt))->error;
            break;
        case Route::Unlike:
            failure = runTask(client.unlikeTone(QStringLiteral("t-1"), std::nullopt))->error;
            break;
        case Route::UserMe:
            failure = runTask(client.fetchCurrentUser(context))->error;
            break;
        default:
            QFAIL("no call for this route");
        }
        QVERIFY(failure);
        QCOMPARE(f.standIn.journal().size(), 1);
        QCOMPARE(f.standIn.journal().first().route, route);
        // The request did carry the token, so the echoed reply contains it.
        QVERIFY(f.standIn.journal().first().request.header("Authorization").endsWith(token.toUtf8()));

        apiLog.waitForIdle();
        // The day file for the fixture clock's current time.
        QFile day(apiLog.fileURL(f.clock.currentDateTime(), logs.path()));
        QVERIFY(day.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(day.readAll());
        // Exactly one line in the file: the failing request.
        QCOMPARE(text.count(u'\n'), 1);
        // As sent, as the log would blank it, and any long piece of it.
        QVERIFY2(!text.contains(token), qPrintable(text));
        QVERIFY2(!text.contains(ToneShareClient::logSafeText(token)), qPrintable(text));
        // Also rejects a 24-character slice from the token's middle third. For example, a
        // 120-character token gives characters 40 to 63.
        QVERIFY2(!text.contains(token.mid(token.size() / 3, 24)), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral(" outcome=%1 ").arg(outcome)), qPrintable(text));
        // The error text is compared in the escaped form the log writes.
        QVERIFY2(
            text.contains(QStringLiteral(" error=%1").arg(APILogStore::escaped(error))), qPrintable(text));
        const QRegularExpression withheld(
            QStringLiteral(" response_bytes=(\\d+) .* response_shape=withheld\\[(\\d+)_bytes\\] "));
        const QRegularExpressionMatch match = withheld.match(text);
        QVERIFY2(match.hasMatch(), qPrintable(text));
        // response_bytes matches the withheld count. That count exceeds the token's length, so the
        // reply holding the echoed token was measured but not written.
        QCOMPARE(match.captured(1), match.captured(2));
        QVERIFY(match.captured(1).toLongLong() > token.size());
    }
};

QTEST_GUILESS_MAIN(TestAuthLogging)
#include "tst_authlogging.moc"
