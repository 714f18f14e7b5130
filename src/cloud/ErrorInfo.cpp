// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ErrorInfo.h"

#include "CancellationToken.h"
#include "CredentialStore.h"
#include "JsonDecodingError.h"
#include "ToneShareError.h"
#include "TransportError.h"

namespace {

// Each kind maps to the one of the same name. The switch has no default, so a value outside these
// four falls through to Unknown.
ErrorInfo::Kind kindOf(const ToneShareError &error)
{
    switch (error.kind()) {
    case ToneShareError::Kind::ApiError:
        return ErrorInfo::Kind::ApiError;
    case ToneShareError::Kind::Unauthorized:
        return ErrorInfo::Kind::Unauthorized;
    case ToneShareError::Kind::InvalidResponse:
        return ErrorInfo::Kind::InvalidResponse;
    case ToneShareError::Kind::NoData:
        return ErrorInfo::Kind::NoData;
    }
    return ErrorInfo::Kind::Unknown;
}

// Only a time-out and a network-layer abort get their own kinds; every other reply code counts as
// Network.
ErrorInfo::Kind kindOf(const TransportError &error)
{
    switch (error.code()) {
    case QNetworkReply::TimeoutError:
        return ErrorInfo::Kind::Timeout;
    case QNetworkReply::OperationCanceledError:
        return ErrorInfo::Kind::Aborted;
    default:
        return ErrorInfo::Kind::Network;
    }
}

} // namespace

// The one place that looks inside an exception_ptr: C++ offers no way to
// read one but rethrowing it.
ErrorInfo errorInfo(const std::exception_ptr &error)
{
    try {
        // A null pointer throws nothing and falls through to the final Unknown result.
        if (error)
            std::rethrow_exception(error);
    } catch (const ToneShareError &toneShare) {
        // Only this branch fills status; every other kind leaves it 0.
        return { kindOf(toneShare), toneShare.errorDescription(), toneShare.status() };
    } catch (const TransportError &transport) {
        return { kindOf(transport), transport.localizedDescription() };
    } catch (const CancelledError &) {
        // Always the same fixed value, so callers can recognise a cancellation and stay quiet.
        return ErrorInfo::cancelled();
    } catch (const CredentialStoreError &store) {
        return { ErrorInfo::Kind::CredentialStore, store.errorDescription() };
    } catch (const JsonDecodingError &decoding) {
        return { ErrorInfo::Kind::Decoding, decoding.localizedDescription() };
    } catch (const std::exception &other) {
        return { ErrorInfo::Kind::Unknown, QString::fromUtf8(other.what()) };
    } catch (...) {
    }
    // Reached only for a null pointer or a thrown value that is not a std::exception.
    return { ErrorInfo::Kind::Unknown, QStringLiteral("Unknown error") };
}
