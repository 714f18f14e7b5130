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

QStringList g_messages;
QtMessageHandler g_previousHandler = nullptr;
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;

void captureMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_messages.append(QString::fromLatin1(context.category ? context.category : "") + u' ' + message);
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Every level of our own categories is on, whatever the environment says.
void enableOurCategories(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (QByteArray(category->categoryName()).startsWith("ampwright.")) {
        category->setEnabled(QtDebugMsg, true);
        category->setEnabled(QtInfoMsg, true);
    }
}

} // namespace

class TestAuthLogging : public QObject
{
    Q_OBJECT

private:
    TestSettings m_settings;

private Q_SLOTS:
    void initTestCase()
    {
        g_previousFilter = QLoggingCategory::installFilter(enableOurCategories);
        g_previousHandler = qInstallMessageHandler(captureMessage);
    }

    void cleanupTestCase()
    {
        qInstallMessageHandler(g_previousHandler);
        QLoggingCategory::installFilter(g_previousFilter);
    }

    void noSecretsAndOneLinePerRequest()
    {
        QTemporaryDir logs;
        QVERIFY(logs.isValid());
        AuthClientFixture f;
        QVERIFY(f.started);
        APILogStore apiLog(f.clock, true, logs.path(), 14, 20, QTimeZone::utc());
        f.client->setLog(&apiLog);

        ToneShareStandIn::Account account = f.standIn.account();
        account.password = QStringLiteral("Sesame&open=now+42");
        f.standIn.setAccount(account);
        const QString typedEmail = account.email.toUpper();
        QStringList secrets { account.password, account.email, typedEmail };
        const auto keepSecrets = [&] {
            const AuthState state = f.auth.authState();
            if (const Session *session = state.session())
                secrets << session->tokens.pgToken << session->tokens.accessToken
                        << session->tokens.refreshToken;
            for (const auto &entry : f.standIn.journal()) {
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
        f.clock.advance(3600);
        QCOMPARE(
            runTask(f.auth.validSession())->value, std::optional<QString>(QStringLiteral("refreshed_first")));
        keepSecrets();
        {
            AuthClient second(*f.client, f.store, ToneShareConfig::oauthConfig(), f.clock, f.userDefaults);
            QCOMPARE(runTask(second.restore())->value, std::optional<bool>(true));
        }
        f.auth.logout();
        QVERIFY(f.waitForRequest(Route::Logout));
        f.auth.setEnvironment({ { "ZOZAV_CREDENTIALS", typedEmail + QStringLiteral(":wrong&pass") } });
        QSettings().remove(QLatin1String(AuthClient::userDidLogOutKey));
        QCOMPARE(runTask(f.auth.autoLoginIfConfigured())->value, std::optional<bool>(false));
        f.standIn.setFault(
            Route::UserMe, Fault::withStatus(401, R"({"status":0,"error":"no"})", "application/json"));
        QCOMPARE(authErrorKind(runTask(f.auth.login(typedEmail, account.password))->error),
            QStringLiteral("unauthorized"));
        keepSecrets();
        secrets << QStringLiteral("wrong&pass");
        apiLog.waitForIdle();

        // The web-request log: one file, one line per logged request.
        const QStringList files = QDir(logs.path()).entryList({ QStringLiteral("*.log") }, QDir::Files);
        QCOMPARE(files, QStringList { QStringLiteral("api-2026-01-15.log") });
        QFile file(QDir(logs.path()).filePath(files.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY(text.endsWith(u'\n'));
        const QStringList lines = text.chopped(1).split(u'\n');

        const QStringList expected { "login.signin success", "login.oauth_authorization success",
            "login.pg_token success", "login.user_me success", "logout.logout success",
            "login.signin api_error", "login.signin success", "login.oauth_authorization success",
            "login.pg_token success", "login.user_me unauthorized" };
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
        QVERIFY(lines.at(1).contains(u"request_body=form"));
        QVERIFY(lines.at(0).contains(u"path=/signin status=200"));

        // Neither log holds a secret.
        QVERIFY(secrets.size() > 10);
        for (const QString &secret : std::as_const(secrets)) {
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!text.contains(secret), qPrintable(secret));
            for (const QString &message : std::as_const(g_messages))
                QVERIFY2(!message.contains(secret, Qt::CaseInsensitive), qPrintable(message));
        }

        // The account's lines tell lengths and hide the user.
        const QString all = g_messages.join(u'\n');
        QVERIFY(all.contains(QStringLiteral("Starting login flow. emailLength=%1 passwordLength=%2")
                                 .arg(typedEmail.size())
                                 .arg(account.password.size())));
        QVERIFY(all.contains(u"Login flow completed for user <private>"));
        QVERIFY(all.contains(u"Token refresh completed for user <private>"));
        QVERIFY(all.contains(u"Auth restore succeeded with existing token for user <private>"));
        QVERIFY(all.contains(u"Auto login failed: Zozav API is experiencing downtime.")
            || all.contains(u"Auto login failed: API error 0"));
        QVERIFY(all.contains(u"loggedIn(<private>)"));
    }

    // A server that echoes the request in its error reply: the sign-in's
    // password, the code exchange's code and verifier and the access token
    // of the PG-token exchange reach the reply, so of those three requests
    // the log keeps the status and the length, never the reply's text.
    void echoedRequestsLeaveNoSecretInTheLog_data()
    {
        QTest::addColumn<Route>("route");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error"); // what the log says instead
        const QString downtime = QStringLiteral("Zozav API is experiencing downtime.");
        QTest::newRow("sign-in, 422 echo")
            << Route::SignIn << Fault::echoing(422, Fault::Echo::Body) << "client_error" << downtime;
        QTest::newRow("sign-in, envelope echo")
            << Route::SignIn << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0");
        QTest::newRow("code exchange, 400 echo")
            << Route::OAuthAuthorization << Fault::echoing(400, Fault::Echo::Body) << "client_error"
            << downtime;
        QTest::newRow("code exchange, envelope echo")
            << Route::OAuthAuthorization << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0");
        QTest::newRow("PG token, 500 echo")
            << Route::PgToken << Fault::echoing(500, Fault::Echo::Body) << "server_error" << downtime;
        QTest::newRow("PG token, envelope echo")
            << Route::PgToken << Fault::echoing(200, Fault::Echo::EnvelopeError) << "api_error"
            << QStringLiteral("API error 0");
    }

    void echoedRequestsLeaveNoSecretInTheLog()
    {
        QFETCH(Route, route);
        QFETCH(Fault, fault);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        AuthClientFixture f;
        QVERIFY(f.started);
        f.signOutFirst();
        f.standIn.setFault(route, fault);

        const auto done = runTask(f.auth.login(f.email(), f.password()));
        QVERIFY(done->finished);
        QCOMPARE(authErrorKind(done->error), QStringLiteral("apiError"));

        // What the echo carried.
        QStringList secrets { f.password() };
        for (const auto &entry : f.standIn.journal()) {
            for (const auto &[key, value] : formDecode(entry.request.body)) {
                if (key == u"code" || key == u"code_verifier")
                    secrets << value;
            }
            const QByteArray authorization = entry.request.header("Authorization");
            if (authorization.startsWith("Bearer "))
                secrets << QString::fromUtf8(authorization.mid(7));
        }
        QCOMPARE(secrets.size(), route == Route::SignIn ? 1 : route == Route::OAuthAuthorization ? 3 : 4);

        const WebRequestLogEntry failed = f.log.entries.last();
        QCOMPARE(f.standIn.journal().last().route, route);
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
        QVERIFY(!failed.responseData->isEmpty());
        QVERIFY2(line.contains(QStringLiteral(" response_bytes=%1 ").arg(failed.responseData->size())),
            qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestAuthLogging)
#include "tst_authlogging.moc"
