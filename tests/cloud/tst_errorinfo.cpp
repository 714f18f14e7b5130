// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Classifying a failure: every error that a web request, the sign-in, a
// credential store or a load ends with gives the kind callers act on and the
// text they show, and the same word in the web-request log as before.
#include "CancellationToken.h"
#include "CredentialStore.h"
#include "ErrorInfo.h"
#include "JsonDecodingError.h"
#include "TaskResult.h"
#include "ToneShareError.h"
#include "TransportError.h"

#include <QCoro/QCoroTimer>
#include <QTest>

#include <chrono>
#include <stdexcept>

// Registers std::exception_ptr with the meta-type system, which QTest::addColumn and QFETCH need
// in order to carry it as a data column.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {

// Work that ends with 42 or throws `error`, at once or after a turn of the
// event loop.
QCoro::Task<int> answer(std::exception_ptr error, bool waitFirst)
{
    // With waitFirst the task suspends on a one-millisecond timer, so it ends from the event loop
    // rather than inside the call that starts it; the rows cover both ways of ending.
    if (waitFirst)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    // A null pointer means success; otherwise the exception is rethrown so the task ends with it.
    if (error)
        std::rethrow_exception(error);
    co_return 42;
}

// The same outcome without a value, so the Result<void, ErrorInfo> path is checked next to the int
// one.
QCoro::Task<void> chore(std::exception_ptr error, bool waitFirst)
{
    if (waitFirst)
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
    if (error)
        std::rethrow_exception(error);
}

} // namespace

class TestErrorInfo : public QObject
{
    Q_OBJECT

private slots:
    // Each row names one failure and what all three classifiers must make of it: the kind, the
    // shown text and the log word.
    void classifiesEveryFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<ErrorInfo::Kind>("kind");
        QTest::addColumn<QString>("text");
        // Only time-outs, replies aborted below the caller and network errors get their own log
        // word in these rows; every other failure logs as transport_error.
        QTest::addColumn<QString>("logOutcome");

        using K = ErrorInfo::Kind;
        const auto row = [](const char *name, std::exception_ptr error, K kind, const char *text,
                             const char *outcome) {
            QTest::newRow(name) << error << kind << QString::fromUtf8(text) << QString::fromLatin1(outcome);
        };
        // A 503 status gets the downtime text, while the next row, with status 0, gets the generic
        // API error text with its number.
        row("server error status", std::make_exception_ptr(ToneShareError::apiError(503, "busy")),
            K::ApiError, "Zozav API is experiencing downtime.", "transport_error");
        row("envelope error below 400", std::make_exception_ptr(ToneShareError::apiError(0, "nope")),
            K::ApiError, "API error 0", "transport_error");
        row("unauthorized", std::make_exception_ptr(ToneShareError::unauthorized()), K::Unauthorized,
            "Not authenticated", "transport_error");
        row("invalid response", std::make_exception_ptr(ToneShareError::invalidResponse()),
            K::InvalidResponse, "Invalid server response", "transport_error");
        row("no data", std::make_exception_ptr(ToneShareError::noData()), K::NoData,
            "Response contained no data", "transport_error");
        row("time-out", std::make_exception_ptr(TransportError::timedOut()), K::Timeout,
            "The request timed out.", "timeout");
        // An OperationCanceledError from the network layer is Aborted, not Cancelled; only
        // CancelledError yields Cancelled, which is what isCancellation is checked against below.
        row("reply aborted below us",
            std::make_exception_ptr(
                TransportError(QNetworkReply::OperationCanceledError, "Operation canceled")),
            K::Aborted, "Operation canceled", "cancelled");
        row("connection refused",
            std::make_exception_ptr(
                TransportError(QNetworkReply::ConnectionRefusedError, "Connection refused")),
            K::Network, "Connection refused", "network_error");
        // The keychain text uses the message when one is given and falls back to the numeric code,
        // as the next row shows with 7.
        row("keychain with a message", std::make_exception_ptr(CredentialStoreError::unhandled(5, "locked")),
            K::CredentialStore, "Keyring error: locked", "transport_error");
        row("keychain with a code", std::make_exception_ptr(CredentialStoreError::unhandled(7)),
            K::CredentialStore, "Keyring error: code 7", "transport_error");
        row("decoding", std::make_exception_ptr(JsonDecodingError("$.data: required key is missing")),
            K::Decoding, "$.data: required key is missing", "transport_error");
        row("cancellation", std::make_exception_ptr(CancelledError()), K::Cancelled, "cancelled",
            "transport_error");
        row("other std::exception", std::make_exception_ptr(std::runtime_error("disk full")), K::Unknown,
            "disk full", "transport_error");
        // A thrown value that is not a std::exception, and a null pointer, both give Unknown with
        // a fixed text, unlike std::runtime_error, whose message becomes the text.
        row("not a std::exception", std::make_exception_ptr(42), K::Unknown, "Unknown error",
            "transport_error");
        row("no error at all", std::exception_ptr(), K::Unknown, "Unknown error", "transport_error");
    }
    void classifiesEveryFailure()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(ErrorInfo::Kind, kind);
        QFETCH(QString, text);
        QFETCH(QString, logOutcome);

        // The same pointer goes through errorInfo, describeError and transportErrorKind, so all
        // three must agree row by row.
        const ErrorInfo info = errorInfo(error);
        QCOMPARE(info.kind, kind);
        QCOMPARE(info.text, text);
        // True only for the Cancelled row; the aborted-reply row must give false.
        QCOMPARE(info.isCancellation(), kind == ErrorInfo::Kind::Cancelled);
        QCOMPARE(describeError(error), text);
        QCOMPARE(transportErrorKind(error), logOutcome);
    }

    // The status column stays 0 except for the refused sign-in, where the API error carries 403;
    // kind and status are not read on success rows.
    void aTasksOutcomeBecomesAResult_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<bool>("waitFirst");
        QTest::addColumn<ErrorInfo::Kind>("kind");
        QTest::addColumn<int>("status");

        using K = ErrorInfo::Kind;
        QTest::newRow("value at once") << std::exception_ptr() << false << K::Unknown << 0;
        QTest::newRow("value after a wait") << std::exception_ptr() << true << K::Unknown << 0;
        QTest::newRow("refused sign-in")
            << std::make_exception_ptr(ToneShareError::apiError(403, "no")) << true << K::ApiError << 403;
        QTest::newRow("cancelled at once")
            << std::make_exception_ptr(CancelledError()) << false << K::Cancelled << 0;
        QTest::newRow("time-out after a wait")
            << std::make_exception_ptr(TransportError::timedOut()) << true << K::Timeout << 0;
        QTest::newRow("not a std::exception") << std::make_exception_ptr(7) << true << K::Unknown << 0;
    }
    void aTasksOutcomeBecomesAResult()
    {
        QFETCH(std::exception_ptr, error);
        QFETCH(bool, waitFirst);
        QFETCH(ErrorInfo::Kind, kind);
        QFETCH(int, status);

        // QCoro::waitFor runs the event loop until each task ends, so rows with waitFirst set get
        // their timer fired here; each call starts a fresh task from the same pointer.
        const Result<int, ErrorInfo> value = QCoro::waitFor(resultOf(answer(error, waitFirst)));
        const Result<void, ErrorInfo> done = QCoro::waitFor(resultOf(chore(error, waitFirst)));
        const Result<int, std::exception_ptr> kept = QCoro::waitFor(captured(answer(error, waitFirst)));
        // On success, 42 must come through both value results and the void task must report
        // success; the error checks are skipped.
        if (!error) {
            QVERIFY(value);
            QCOMPARE(*value, 42);
            QVERIFY(done);
            QVERIFY(kept);
            QCOMPARE(*kept, 42);
            return;
        }
        QVERIFY(!value);
        QCOMPARE(value.error().kind, kind);
        QCOMPARE(value.error().status, status);
        // resultOf must classify exactly as errorInfo does on the same exception.
        QCOMPARE(value.error(), errorInfo(error));
        QVERIFY(!done);
        QCOMPARE(done.error(), errorInfo(error));
        // The exception itself, of its own type, for whoever hands it on.
        QVERIFY(!kept);
        QCOMPARE(errorInfo(kept.error()), errorInfo(error));
    }
};

QTEST_MAIN(TestErrorInfo)
#include "tst_errorinfo.moc"
