// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TransportError.h"

#include "ErrorInfo.h"

QString transportErrorKind(const std::exception_ptr &error)
{
    // Every ErrorInfo kind other than Timeout, Aborted and Network maps to "transport_error".
    switch (errorInfo(error).kind) {
    case ErrorInfo::Kind::Timeout:
        return QStringLiteral("timeout");
    case ErrorInfo::Kind::Aborted:
        return QStringLiteral("cancelled");
    case ErrorInfo::Kind::Network:
        return QStringLiteral("network_error");
    default:
        return QStringLiteral("transport_error");
    }
}

// The text is whatever errorInfo() derives for the exception, with no wording added here.
QString describeError(const std::exception_ptr &error)
{
    return errorInfo(error).text;
}
