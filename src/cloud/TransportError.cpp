#include "TransportError.h"

#include "CancellationToken.h"
#include "ToneShareError.h"

QString transportErrorKind(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const TransportError &transport) {
        switch (transport.code()) {
        case QNetworkReply::TimeoutError:
            return QStringLiteral("timeout");
        case QNetworkReply::OperationCanceledError:
            return QStringLiteral("cancelled");
        default:
            return QStringLiteral("network_error");
        }
    } catch (...) {
    }
    return QStringLiteral("transport_error");
}

QString describeError(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const ToneShareError &toneShare) {
        return toneShare.errorDescription();
    } catch (const TransportError &transport) {
        return transport.localizedDescription();
    } catch (const CancelledError &) {
        return QStringLiteral("cancelled");
    } catch (const std::exception &other) {
        return QString::fromUtf8(other.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown error");
}
