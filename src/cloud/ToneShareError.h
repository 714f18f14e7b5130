// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// The web client's own errors, thrown by the request builders and senders.
// Transport failures are thrown as TransportError, a cancelled request as
// CancelledError; anything else a caller receives is one of these.
class ToneShareError final : public std::exception
{
public:
    enum class Kind {
        ApiError, // an error status, or an error reported inside the envelope
        Unauthorized, // no tokens for an authorised request, or HTTP 401
        InvalidResponse, // not an HTTP reply, or a body that does not decode
        NoData, // an envelope without data where the caller needs it
    };

    static ToneShareError apiError(int status, QString message)
    {
        return ToneShareError(Kind::ApiError, status, std::move(message));
    }
    static ToneShareError unauthorized() { return ToneShareError(Kind::Unauthorized); }
    static ToneShareError invalidResponse() { return ToneShareError(Kind::InvalidResponse); }
    static ToneShareError noData() { return ToneShareError(Kind::NoData); }

    Kind kind() const { return m_kind; }
    // The status of an ApiError (the HTTP status or the envelope's), else 0.
    int status() const { return m_status; }
    // The body text or the envelope's error text of an ApiError, unchanged.
    QString message() const { return m_message; }

    // The user-facing text.  The message of an ApiError is never part of it.
    QString errorDescription() const;
    const char *what() const noexcept override { return m_what.constData(); }

    bool operator==(const ToneShareError &other) const
    {
        return m_kind == other.m_kind && m_status == other.m_status && m_message == other.m_message;
    }

private:
    explicit ToneShareError(Kind kind, int status = 0, QString message = {});

    Kind m_kind;
    int m_status;
    QString m_message;
    QByteArray m_what;
};
