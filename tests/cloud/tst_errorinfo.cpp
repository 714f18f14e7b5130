// Classifying a failure: every error that a web request, the sign-in, a
// credential store or a load ends with gives the kind callers act on and the
// text they show, and the same word in the web-request log as before.
#include "CancellationToken.h"
#include "CredentialStore.h"
#include "ErrorInfo.h"
#include "JsonDecodingError.h"
#include "ToneShareError.h"
#include "TransportError.h"

#include <QTest>

#include <stdexcept>

Q_DECLARE_METATYPE(std::exception_ptr)

class TestErrorInfo : public QObject
{
    Q_OBJECT

private slots:
    void classifiesEveryFailure_data()
    {
        QTest::addColumn<std::exception_ptr>("error");
        QTest::addColumn<ErrorInfo::Kind>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("logOutcome");

        using K = ErrorInfo::Kind;
        const auto row = [](const char *name, std::exception_ptr error, K kind, const char *text,
                             const char *outcome) {
            QTest::newRow(name) << error << kind << QString::fromUtf8(text) << QString::fromLatin1(outcome);
        };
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
        row("reply aborted below us",
            std::make_exception_ptr(
                TransportError(QNetworkReply::OperationCanceledError, "Operation canceled")),
            K::Aborted, "Operation canceled", "cancelled");
        row("connection refused",
            std::make_exception_ptr(
                TransportError(QNetworkReply::ConnectionRefusedError, "Connection refused")),
            K::Network, "Connection refused", "network_error");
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

        const ErrorInfo info = errorInfo(error);
        QCOMPARE(info.kind, kind);
        QCOMPARE(info.text, text);
        QCOMPARE(info.isCancellation(), kind == ErrorInfo::Kind::Cancelled);
        QCOMPARE(describeError(error), text);
        QCOMPARE(transportErrorKind(error), logOutcome);
    }
};

QTEST_MAIN(TestErrorInfo)
#include "tst_errorinfo.moc"
