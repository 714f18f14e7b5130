// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QNetworkReply>
#include <QString>

#include <exception>

// A failure below HTTP: no connection, a refused address, the request's own
// time-out, a reply aborted by someone else.  It reaches the caller as it
// came from the network layer, with the network layer's own text.
class TransportError final : public std::exception
{
public:
    TransportError(QNetworkReply::NetworkError code, QString description)
        : m_code(code)
        , m_description(std::move(description))
        , m_what(m_description.toUtf8())
    {
    }

    // The request ran past its time-out and was abandoned.
    static TransportError timedOut()
    {
        return TransportError(QNetworkReply::TimeoutError, QStringLiteral("The request timed out."));
    }

    QNetworkReply::NetworkError code() const { return m_code; }
    QString localizedDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QNetworkReply::NetworkError m_code;
    QString m_description;
    QByteArray m_what;
};

// The outcome word of the web-request log for a failure that is not one of
// the client's own: "timeout", "cancelled" or "network_error" for a
// TransportError by its code, "transport_error" for anything else.
QString transportErrorKind(const std::exception_ptr &error);

// The user-facing text of any error a web request can end with: the text
// of errorInfo() (ErrorInfo.h).
QString describeError(const std::exception_ptr &error);
