// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The web client's logged send against the stand-in services over loopback
// HTTP: status mapping, error texts, log outcomes, time-out and cancellation.
#include "APILogStore.h"
#include "HostileReplyServer.h"
#include "JsonBudget.h"
#include "PostedWorkDrain.h"
#include "WebClientFixture.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

using Route = ToneShareStandIn::Route;
using Fault = ToneShareStandIn::Fault;

namespace {

// Marks "no value" in data rows. Comparisons use value_or(noText), so an absent optional is told
// apart from an empty string, as in the "503 not UTF-8" row.
const QString noText = QStringLiteral("<absent>");

// The listing query for one page of 20 tones. The success rows expect those 20 tones.
ToneShareQuery browseQuery()
{
    return { { "page", "1" }, { "page_size", "20" }, { "preset_for", "zozav" },
        { "signal_chain_type", "in1" }, { "order", "newest" } };
}

// The log context of every browse here. Each log entry's context is compared with it as a whole.
WebRequestLogContext browseContext()
{
    return { QStringLiteral("toneshare"), QStringLiteral("get_tones"),
        QStringLiteral("used_existing_token") };
}

} // namespace

// Each case gets a new fixture that init has already signed in. The listing is sent with the PG
// token through browse, or without it through plainBrowse, so the log rules for both can be
// compared.
class TestToneShareSend : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<WebClientFixture> f;

    // Builds the token-carrying listing request and sends it. Passing std::nullopt as the context
    // turns off logging, and a default CancellationToken is never cancelled.
    auto browse(std::optional<WebRequestLogContext> context = browseContext(), CancellationToken cancel = {})
    {
        return f->client->sendDecoded<QList<CloudTone>>(
            f->client->makeContentRequest(QStringLiteral("/v2/preset"), browseQuery()), std::move(context),
            std::move(cancel));
    }

    // The same listing without the PG token: a request that carries no
    // secret, whose error replies the log may quote.
    auto plainBrowse()
    {
        // Built with makeRequest rather than makeContentRequest, so no Authorization header is
        // added.
        return f->client->sendDecoded<QList<CloudTone>>(
            f->client->makeRequest(
                ToneShareClient::BaseAPI::Content, QStringLiteral("/v2/preset"), browseQuery()),
            browseContext());
    }

    bool waitForRequest(Route route)
    {
        // The spy is created before the journal is checked, so a request arriving in between is
        // still caught. If the newest journal entry already has the route, it returns at once.
        // Otherwise it waits up to 5 real seconds and checks only the route of the newest signal.
        QSignalSpy spy(&f->standIn, &ToneShareStandIn::requestReceived);
        if (!f->standIn.journal().isEmpty() && f->standIn.journal().last().route == route)
            return true;
        return spy.wait(5000) && spy.last().at(0).value<Route>() == route;
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WebClientFixture>();
        QVERIFY(f->started);
        f->signIn();
    }
    void cleanup() { f.reset(); }

    // A status of 0 injects nothing, so standIn serves the real listing. error, description and
    // outcome hold for the token-carrying browse. logDescription is what the log keeps for the
    // tokenless browse: noText means none and "*" means any non-empty text.
    void replyMapping_data()
    {
        QTest::addColumn<int>("status"); // 0: no fault
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("logDescription");

        // One user-facing text covers 403, 404, 429 and the 5xx rows, so the server's body never
        // reaches the user.
        const QString downtime = QStringLiteral("Zozav API is experiencing downtime.");
        QTest::newRow("200 listing") << 0 << QByteArray() << "none"
                                     << ""
                                     << "success" << noText;
        // Any 2xx counts as success. "[]" decodes to an empty list, which is why the 20-tone check
        // below applies only to status 0.
        QTest::newRow("299 counts as success") << 299 << QByteArray("[]") << "none"
                                               << ""
                                               << "success" << noText;
        // 304 is not treated as success. With an empty body, the reply cannot be decoded.
        QTest::newRow("304 with empty body") << 304 << QByteArray() << "invalidResponse"
                                             << "Invalid server response"
                                             << "malformed_response"
                                             << "*";
        // The Location header added in replyMapping leads back to the same listing. Since the
        // journal must hold one request, the redirect is reported as "API error 302" and not
        // followed.
        QTest::newRow("302 is not followed") << 302 << QByteArray() << "apiError"
                                             << "API error 302"
                                             << "http_error"
                                             << "";
        // 401 maps to "unauthorized" whatever the body says, and both the user text and the log
        // text are "Not authenticated".
        QTest::newRow("401") << 401 << QByteArray(R"({"detail":"bad token"})") << "unauthorized"
                             << "Not authenticated"
                             << "unauthorized"
                             << "Not authenticated";
        // In the log, blanks in the body become '_', so "Forbidden here" is logged as
        // "Forbidden_here".
        QTest::newRow("403") << 403 << QByteArray("Forbidden here") << "apiError" << downtime
                             << "client_error"
                             << "Forbidden_here";
        QTest::newRow("404") << 404 << QByteArray("Not found") << "apiError" << downtime << "client_error"
                             << "Not_found";
        QTest::newRow("429") << 429 << QByteArray("Slow down") << "apiError" << downtime << "rate_limited"
                             << "Slow_down";
        QTest::newRow("500 two words")
            << 500 << QByteArray("Server exploded") << "apiError" << downtime << "server_error"
            << "Server_exploded";
        // A body that is not UTF-8 is logged with an empty description, not an absent one.
        QTest::newRow("503 not UTF-8")
            << 503 << QByteArray("\xff\xfe bad") << "apiError" << downtime << "server_error"
            << "";
        QTest::newRow("200 empty body") << 200 << QByteArray() << "invalidResponse"
                                        << "Invalid server response"
                                        << "malformed_response"
                                        << "*";
        QTest::newRow("200 malformed JSON") << 200 << QByteArray(R"([{"_id": )") << "invalidResponse"
                                            << "Invalid server response"
                                            << "malformed_response"
                                            << "*";
        // Valid JSON whose records lack what a tone needs is still an invalid response.
        QTest::newRow("200 wrong record") << 200 << QByteArray(R"([{"_id": "x"}])") << "invalidResponse"
                                          << "Invalid server response"
                                          << "malformed_response"
                                          << "*";
    }

    void replyMapping()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, description);
        QFETCH(QString, outcome);
        QFETCH(QString, logDescription);
        if (status) {
            Fault fault = Fault::withStatus(status, body);
            // A redirect back to the same listing: followed, it would succeed.
            if (status == 302)
                fault.headers.append({ "Location", f->standIn.contentBaseUrl().toEncoded() + "/v2/preset" });
            f->standIn.setFault(Route::Tones, fault);
        }

        const auto result = runTask(browse());
        QVERIFY(result->finished);
        QCOMPARE(errorKind(result->error), error);
        if (result->error)
            QCOMPARE(describeError(result->error), description);
        else if (!status)
            QCOMPARE(result->value->size(), 20);

        // One request and one log entry, with retries at 0: nothing is retried or followed.
        QCOMPARE(f->standIn.journal().size(), 1);
        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &entry = f->log.entries.first();
        QCOMPARE(entry.outcome, outcome);
        QCOMPARE(entry.context, browseContext());
        QCOMPARE(entry.retries, 0);
        QCOMPARE(entry.request.method, QByteArray("GET"));
        QCOMPARE(entry.request.url.path(), QStringLiteral("/v2/preset"));
        // The logged URL keeps the path but drops the query.
        QVERIFY2(!entry.request.url.hasQuery(), "the query stays out of the log");
        QVERIFY(!entry.request.bodyLength);
        QVERIFY(entry.response);
        // Rows with status 0 get the real reply, which is logged as 200.
        QCOMPARE(entry.response->statusCode, status ? status : 200);
        // The listing carries the PG token: of a failed one the log keeps the
        // body's length and the client's own text, never the server's.
        if (outcome == u"success") {
            QVERIFY(entry.responseData);
            if (status)
                QCOMPARE(*entry.responseData, body);
            QVERIFY(!entry.withheldResponseBytes);
            QVERIFY(!entry.errorDescription);
        } else {
            QVERIFY(!entry.responseData);
            // For the token-carrying request, a failed reply's body is withheld from the log and
            // only its length is kept.
            QCOMPARE(entry.withheldResponseBytes, std::optional<qint64>(body.size()));
            // "*" accepts any non-empty text. Otherwise the log holds the client's own user text,
            // not the server's body.
            if (logDescription == u"*")
                QVERIFY(entry.errorDescription && !entry.errorDescription->isEmpty());
            else
                QCOMPARE(entry.errorDescription.value_or(noText), description);
        }
        // Status 0 injected nothing, so there is no reply to repeat without the token.
        if (!status)
            return;

        // The same reply to a request without a secret: the body reaches the
        // log, and so does its text.
        f->log.entries.clear();
        const auto plain = runTask(plainBrowse());
        QVERIFY(plain->finished);
        QCOMPARE(errorKind(plain->error), error);
        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &plainEntry = f->log.entries.first();
        QCOMPARE(plainEntry.outcome, outcome);
        QVERIFY(plainEntry.responseData);
        QCOMPARE(*plainEntry.responseData, body);
        QVERIFY(!plainEntry.withheldResponseBytes);
        if (logDescription == noText)
            QVERIFY(!plainEntry.errorDescription);
        else if (logDescription == u"*")
            QVERIFY(plainEntry.errorDescription && !plainEntry.errorDescription->isEmpty());
        else
            QCOMPARE(plainEntry.errorDescription.value_or(noText), logDescription);
    }

    void errorTextKeepsBodyButLogIsCutAndBlanked()
    {
        // 300 characters with a tab, a line break and a character outside the
        // basic plane: the thrown message keeps it all, the log keeps 256
        // characters with every blank or control character as "_".
        QString text = QStringLiteral("a\tb\nc\x01 ") + QString::fromUcs4(U"\U0001F3B8");
        // The prefix is seven UTF-16 units plus two for the emoji, and padding with 'x' brings the
        // total to 300 units, which is 299 code points.
        while (text.size() < 300)
            text += u'x';
        f->standIn.setFault(Route::Tones, Fault::withStatus(500, text.toUtf8()));

        const auto result = runTask(plainBrowse());
        try {
            // The error is rethrown to read the ToneShareError: status 500 and the full text,
            // unchanged.
            std::rethrow_exception(result->error);
        } catch (const ToneShareError &error) {
            QCOMPARE(error.status(), 500);
            QCOMPARE(error.message(), text);
        }
        const QString logged = f->log.entries.value(0).errorDescription.value_or(QString());
        // Tab, newline, U+0001 and space each become '_', and the emoji passes through.
        QVERIFY(logged.startsWith(QStringLiteral("a_b_c__") + QString::fromUcs4(U"\U0001F3B8")));
        QVERIFY(logged.endsWith(QChar(0x2026)));
        // Counted in code points, so the emoji counts once: 256 kept plus the trailing U+2026,
        // making 257.
        QCOMPARE(logged.toUcs4().size(), 257);
        QVERIFY(!logged.contains(u'\n') && !logged.contains(u'\t') && !logged.contains(u' '));
    }

    void withoutContextNothingIsLogged()
    {
        // A success, a malformed reply and a 500, all without a context. All three reach standIn,
        // since the journal holds 3, and none is logged.
        auto ok = runTask(browse(std::nullopt));
        QCOMPARE(errorKind(ok->error), QStringLiteral("none"));
        f->standIn.setFault(Route::Tones, Fault::malformedJson());
        auto malformed = runTask(browse(std::nullopt));
        QCOMPARE(errorKind(malformed->error), QStringLiteral("invalidResponse"));
        f->standIn.setFault(Route::Tones, Fault::withStatus(500, "Down"));
        auto failed = runTask(browse(std::nullopt));
        QCOMPARE(errorKind(failed->error), QStringLiteral("apiError"));
        QCOMPARE(f->standIn.journal().size(), 3);
        QVERIFY(f->log.entries.isEmpty());
    }

    void timeoutOnVirtualTime()
    {
        // The reply is held for 90 seconds on the fixture's clock, so the 60-second time-out on
        // that same clock fires first.
        f->standIn.setFault(Route::Tones, Fault::delayed(90));
        auto outcome = std::make_shared<TaskOutcome<QList<CloudTone>>>();
        auto runner = captureOutcome(browse(), outcome);
        QVERIFY(waitForRequest(Route::Tones));

        f->clock.advance(59.9);
        // A short real wait lets queued events run, so a time-out that had fired early would show
        // here.
        QTest::qWait(20);
        QVERIFY2(!outcome->finished, "not before its 60 seconds");
        // 59.9 + 0.1 reaches exactly 60 seconds, which ends the request as a TimeoutError
        // transport error.
        f->clock.advance(0.1);
        QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, 5000));
        QVERIFY(outcome->finished);
        QCOMPARE(
            errorKind(outcome->error), QStringLiteral("transport:%1").arg(int(QNetworkReply::TimeoutError)));
        QCOMPARE(transportErrorKind(outcome->error), QStringLiteral("timeout"));

        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &entry = f->log.entries.first();
        QCOMPARE(entry.outcome, QStringLiteral("timeout"));
        // The duration is measured on the fixture's clock, so it is exactly 60000 ms.
        QCOMPARE(entry.durationMs, 60000);
        QVERIFY(!entry.response);
        QVERIFY(!entry.responseData);
        QCOMPARE(entry.errorDescription.value_or(QString()), describeError(outcome->error));

        // The stand-in's late reply finds the client gone and changes nothing.
        f->clock.advance(31);
        QTest::qWait(20);
        QCOMPARE(f->log.entries.size(), 1);
        QCOMPARE(f->standIn.heldReplies(), 0);
    }

    void replyJustBeforeTheTimeoutWins()
    {
        // The reply comes at 59 seconds, before the 60-second time-out.
        f->standIn.setFault(Route::Tones, Fault::delayed(59));
        auto outcome = std::make_shared<TaskOutcome<QList<CloudTone>>>();
        auto runner = captureOutcome(browse(), outcome);
        QVERIFY(waitForRequest(Route::Tones));
        f->clock.advance(59);
        QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, 5000));
        // Advancing past 60 seconds afterwards must not turn the finished success into a time-out.
        f->clock.advance(10);
        QVERIFY(outcome->finished);
        QCOMPARE(errorKind(outcome->error), QStringLiteral("none"));
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("success"));
        QCOMPARE(f->log.entries.value(0).durationMs, 59000);
    }

    void cancellationWhileWaiting()
    {
        f->standIn.setFault(Route::Tones, Fault::delayed(30));
        CancellationToken cancel;
        auto outcome = std::make_shared<TaskOutcome<QList<CloudTone>>>();
        auto runner = captureOutcome(browse(browseContext(), cancel), outcome);
        QVERIFY(waitForRequest(Route::Tones));
        // Cancelling after 2.5 seconds is logged with a 2500 ms duration and no response.
        f->clock.advance(2.5);
        cancel.cancel();
        QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, 5000));
        QCOMPARE(errorKind(outcome->error), QStringLiteral("cancelled"));
        QCOMPARE(f->log.entries.size(), 1);
        QCOMPARE(f->log.entries.first().outcome, QStringLiteral("cancelled"));
        QCOMPARE(f->log.entries.first().errorDescription.value_or(QString()), QStringLiteral("cancelled"));
        QCOMPARE(f->log.entries.first().durationMs, 2500);
        QVERIFY(!f->log.entries.first().response);
        // The time-out of the cancelled request is gone with it.
        f->clock.advance(120);
        QCOMPARE(f->log.entries.size(), 1);
    }

    // A request still out when its client goes, or when the network manager
    // goes first, ends as cancelled on a later turn (never inside the
    // destructor), logs nothing and leaves no task waiting for a reply.
    void requestOutWhenItsClientOrNetworkGoesEndsCancelled_data()
    {
        // Chooses which object is destroyed first, and whether the outcome is reached by draining
        // posted work or by waiting in real time.
        QTest::addColumn<bool>("networkGoesFirst");
        QTest::addColumn<bool>("drained");
        QTest::newRow("client goes, next turn") << false << false;
        QTest::newRow("client goes, drained") << false << true;
        QTest::newRow("network goes, next turn") << true << false;
        QTest::newRow("network goes, drained") << true << true;
    }

    void requestOutWhenItsClientOrNetworkGoesEndsCancelled()
    {
        QFETCH(bool, networkGoesFirst);
        QFETCH(bool, drained);
        f->standIn.setFault(Route::Tones, Fault::delayed(30));
        // A separate network manager and client, so either can be destroyed mid-request while the
        // fixture's own stay. They share f's clock and log, and the tokens are copied.
        auto network = std::make_unique<QNetworkAccessManager>();
        auto client = std::make_unique<ToneShareClient>(*network, f->clock,
            ToneShareEndpoints { f->standIn.userBaseUrl(), f->standIn.contentBaseUrl() }, &f->log);
        client->setTokens(f->client->tokens());
        auto outcome = std::make_shared<TaskOutcome<QList<CloudTone>>>();
        auto runner = captureOutcome(
            client->sendDecoded<QList<CloudTone>>(
                client->makeContentRequest(QStringLiteral("/v2/preset"), browseQuery()), browseContext()),
            outcome);
        QVERIFY(waitForRequest(Route::Tones));
        f->clock.advance(1);

        if (networkGoesFirst)
            network.reset();
        else
            client.reset();
        // Checked right after the reset: the cancellation must arrive on a later turn, not during
        // the destructor.
        QVERIFY2(!outcome->finished, "not inside the destructor");
        if (drained)
            QVERIFY(PostedWorkDrain::drain());
        else
            QVERIFY(QTest::qWaitFor([&] { return outcome->finished; }, 5000));
        QVERIFY(outcome->finished);
        QCOMPARE(errorKind(outcome->error), QStringLiteral("cancelled"));
        // Empty even though a context was given, unlike cancelledBeforeSendingSendsNothing, which
        // logs.
        QVERIFY(f->log.entries.isEmpty());

        // The stand-in's late reply changes nothing; the time-out is gone.
        client.reset();
        network.reset();
        // 1 + 60 = 61 seconds passes both the 30-second delay and the 60-second time-out from the
        // send.
        f->clock.advance(60);
        QTest::qWait(20);
        QVERIFY(f->log.entries.isEmpty());
    }

    void cancelledBeforeSendingSendsNothing()
    {
        CancellationToken cancel;
        // Cancelled before the call: nothing reaches standIn, but the log still records
        // "cancelled".
        cancel.cancel();
        const auto result = runTask(browse(browseContext(), cancel));
        QCOMPARE(errorKind(result->error), QStringLiteral("cancelled"));
        QVERIFY(f->standIn.journal().isEmpty());
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("cancelled"));
    }

    void connectionRefusedIsANetworkError()
    {
        QTcpServer closed;
        // Port 0 gets a free local port, and closing the server leaves nothing listening there, so
        // the connection is refused.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 port = closed.serverPort();
        closed.close();
        ToneShareClient client(f->network, f->clock,
            { QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)),
                QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)) },
            &f->log);
        client.setTokens(f->client->tokens());
        const auto result = runTask(client.sendDecoded<QList<CloudTone>>(
            client.makeContentRequest(QStringLiteral("/v2/preset"), browseQuery()), browseContext()));
        QCOMPARE(errorKind(result->error),
            QStringLiteral("transport:%1").arg(int(QNetworkReply::ConnectionRefusedError)));
        QCOMPARE(f->log.entries.size(), 1);
        QCOMPARE(f->log.entries.first().outcome, QStringLiteral("network_error"));
        QVERIFY(!f->log.entries.first().response);
        QVERIFY(!f->log.entries.first().errorDescription.value_or(QString()).isEmpty());
    }

    // What a reply may hold is in proportion to a page of tones: within the
    // budget it is parsed once, on a worker thread, for the decoder and the
    // log's summary both; past it, it is refused as an invalid response
    // without being parsed (millions of small containers would cost a
    // gigabyte and seconds), and the log says it went unsummarised.
    void repliesPastTheBudgetAreRefusedUnparsed_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shape");
        const JsonBudget budget = JsonBudget::webReply();
        const QString tooLarge
            = QStringLiteral("The data is too large to read (more than %1 values, or nested deeper than %2).")
                  .arg(budget.maximumValues)
                  .arg(budget.maximumDepth);
        const auto unsummarised = [](const QByteArray &body) {
            return QStringLiteral("unsummarised[%1 bytes]").arg(body.size());
        };
        // ones(n) builds a JSON array of n ones, so ones(3) is "[1,1,1]". The array counts as a
        // value too: maximumValues - 1 ones come to exactly maximumValues values and still parse,
        // while maximumValues ones go one past.
        const auto ones = [](qsizetype count) { return '[' + QByteArray("1,").repeated(count - 1) + "1]"; };

        // An empty body means nothing is injected: the real listing is fetched with the token, and
        // its shape starts "[{".
        QTest::newRow("a page of tones") << QByteArray() << "success" << noText << "[{";
        // This one is parsed, so the decoder reports that $[0] is a number, not a tone object.
        QTest::newRow("values up to the budget")
            << ones(budget.maximumValues - 1) << "malformed_response"
            << QStringLiteral("$[0]: expected an object, found a number")
            << QStringLiteral("[number] count=%1").arg(budget.maximumValues - 1);
        const QByteArray pastValues = ones(budget.maximumValues);
        QTest::newRow("one value past the budget")
            << pastValues << "malformed_response" << tooLarge << unsummarised(pastValues);
        // maximumDepth + 1 empty arrays, each nested in the previous one, go one level past the
        // budget.
        const QByteArray deep
            = QByteArray(budget.maximumDepth + 1, '[') + QByteArray(budget.maximumDepth + 1, ']');
        QTest::newRow("nested past the budget")
            << deep << "malformed_response" << tooLarge << unsummarised(deep);
        // The row name gives this body as 14.7 MB of small containers.
        const QByteArray containers = HostileReplyServer::manySmallContainers(14'700'000);
        QTest::newRow("14.7 MB of small containers")
            << containers << "malformed_response" << tooLarge << unsummarised(containers);
    }

    void repliesPastTheBudgetAreRefusedUnparsed()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(QString, error);
        QFETCH(QString, shape);
        if (!body.isEmpty())
            f->standIn.setFault(Route::Tones, Fault::withStatus(200, body, "application/json"));

        // A failed request without a secret, whose body the log may summarise.
        const auto result = runTask(body.isEmpty() ? browse() : plainBrowse(), 30000);
        QVERIFY(result->finished);
        QCOMPARE(
            errorKind(result->error), outcome == u"success" ? QStringLiteral("none") : "invalidResponse");
        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &entry = f->log.entries.first();
        QCOMPARE(entry.outcome, outcome);
        QCOMPARE(entry.errorDescription.value_or(noText), error);
        // Summarised by the client from its own parse, so the log parses
        // nothing again.
        QVERIFY(entry.responseShape);
        QVERIFY2(entry.responseShape->startsWith(shape), qPrintable(entry.responseShape->left(200)));
        if (outcome == u"success") {
            QCOMPARE(result->value->size(), 20);
            // The shape for the success row equals APILogStore::bodySummary of the logged data, so
            // the client's summary matches what the log store would compute.
            QCOMPARE(*entry.responseShape, APILogStore::bodySummary(*entry.responseData));
        }
    }

    // A reply past 16 MiB is abandoned as a transport error whether its
    // length is announced or only shows as it streams in; one at the limit
    // is taken.
    void oversizedRepliesAreAbandoned_data()
    {
        QTest::addColumn<bool>("announced");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("taken");
        // The limit is taken from the client. 4 * limit is the 64 MiB row.
        const qint64 limit = ToneShareClient::maximumReplyBytes;
        QTest::newRow("announced, at the limit") << true << limit << true;
        QTest::newRow("announced, one byte past") << true << limit + 1 << false;
        QTest::newRow("announced, 64 MiB") << true << 4 * limit << false;
        QTest::newRow("streamed, at the limit") << false << limit << true;
        QTest::newRow("streamed, one byte past") << false << limit + 1 << false;
    }

    void oversizedRepliesAreAbandoned()
    {
        QFETCH(bool, announced);
        QFETCH(qint64, size);
        QFETCH(bool, taken);
        // The body is plain 'x' bytes, not JSON. sendLogged does no decoding, and the returned
        // value's size is compared with the body length.
        const QByteArray body(size, 'x');

        // The stand-in announces every length; a bare server that closes the
        // connection after the body announces none.
        QTcpServer bare;
        QUrl base = f->standIn.contentBaseUrl();
        if (announced) {
            f->standIn.setFault(Route::Tones, Fault::withStatus(200, body, "application/json"));
        } else {
            QVERIFY(bare.listen(QHostAddress::LocalHost, 0));
            // Reads until the header terminator "\r\n\r\n" arrives. It then answers with a header
            // that has no Content-Length and says Connection: close, writes the body and
            // disconnects, so only the close marks the end of the body.
            QObject::connect(&bare, &QTcpServer::newConnection, &bare, [&bare, &body] {
                QTcpSocket *socket = bare.nextPendingConnection();
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &body] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    socket->write(
                        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n");
                    socket->write(body);
                    socket->disconnectFromHost();
                });
            });
            base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(bare.serverPort()));
        }
        // Both bases point at the chosen server: standIn for announced lengths, the bare server
        // otherwise.
        ToneShareClient client(f->network, f->clock, { base, base }, &f->log);
        client.setTokens(f->client->tokens());
        const auto result = runTask(
            client.sendLogged(client.makeContentRequest(QStringLiteral("/v2/preset")), browseContext()),
            30000);
        QVERIFY(result->finished);
        QCOMPARE(f->log.entries.size(), 1);
        const WebRequestLogEntry &entry = f->log.entries.first();
        if (taken) {
            QCOMPARE(errorKind(result->error), QStringLiteral("none"));
            QCOMPARE(result->value->size(), size);
            QCOMPARE(entry.outcome, QStringLiteral("success"));
            return;
        }
        // An abandoned reply ends as an UnknownContentError transport error. It is logged as
        // "network_error" with the 16 MiB text and without response or data.
        QCOMPARE(errorKind(result->error),
            QStringLiteral("transport:%1").arg(int(QNetworkReply::UnknownContentError)));
        QCOMPARE(entry.outcome, QStringLiteral("network_error"));
        QCOMPARE(
            entry.errorDescription.value_or(QString()), QStringLiteral("The reply was larger than 16 MiB."));
        QVERIFY(!entry.response);
        QVERIFY(!entry.responseData);
    }

    void plainHttpOnlyToLoopback_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("permitted");
        // Only https, or plain http to loopback, is permitted: 127.x.x.x, localhost or ::1. A
        // private-range address is still refused, and ftp is refused even to 127.0.0.1.
        QTest::newRow("https") << "https://content.example.com" << true;
        QTest::newRow("http remote") << "http://content.example.com" << false;
        QTest::newRow("http private range") << "http://10.0.0.5:8080" << false;
        QTest::newRow("http 127.0.0.1") << "http://127.0.0.1:9" << true;
        QTest::newRow("http 127.1.2.3") << "http://127.1.2.3:9" << true;
        QTest::newRow("http localhost") << "http://localhost:9" << true;
        QTest::newRow("http ::1") << "http://[::1]:9" << true;
        QTest::newRow("ftp") << "ftp://127.0.0.1" << false;
    }

    void plainHttpOnlyToLoopback()
    {
        QFETCH(QString, base);
        QFETCH(bool, permitted);
        QCOMPARE(ToneShareConfig::isPermittedServiceUrl(QUrl(base)), permitted);
        if (permitted)
            return;
        // The client refuses before anything leaves the machine.
        ToneShareClient client(f->network, f->clock, { QUrl(base), QUrl(base) }, &f->log);
        client.setTokens(f->client->tokens());
        // A client built with a refused base still builds the request. Sending it fails with a
        // transport error and is logged as "network_error".
        const auto result = runTask(
            client.sendLogged(client.makeContentRequest(QStringLiteral("/v2/preset")), browseContext()));
        QVERIFY(result->finished);
        QVERIFY(errorKind(result->error).startsWith(u"transport:"));
        QCOMPARE(f->log.entries.value(0).outcome, QStringLiteral("network_error"));
    }
};

QTEST_GUILESS_MAIN(TestToneShareSend)
#include "tst_tonesharesend.moc"
