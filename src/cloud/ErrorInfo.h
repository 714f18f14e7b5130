// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

#include <exception>

// What a caller acts on when work fails: the kind of the failure, to decide
// what to do (retry, sign in again, stay quiet on a cancellation), and the
// text to show.  Made by errorInfo() from any error that a web request, the
// sign-in, a credential store or a load can end with.
class ErrorInfo
{
    Q_GADGET
    Q_PROPERTY(Kind kind MEMBER kind)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(int status MEMBER status)

public:
    enum class Kind {
        ApiError, // the service answered with an error status or envelope error
        Unauthorized, // not signed in, or the service refused the tokens
        InvalidResponse, // not an HTTP reply, or a body that does not decode
        NoData, // a reply without the data the caller needs
        Timeout, // the request ran past its time-out
        Aborted, // the network layer gave the request up (not our cancellation)
        Network, // any other failure below HTTP
        CredentialStore, // the secret store refused a write or delete
        Decoding, // JSON that a load needs does not read
        Cancelled, // the caller gave the work up
        Unknown, // anything else
    };
    Q_ENUM(Kind)

    Kind kind = Kind::Unknown;
    // The user-facing text; an ApiError's server message is never part of it.
    QString text;
    // The status of an ApiError (the HTTP status, or the envelope's), else 0:
    // a 4xx answer to a sign-in means the credentials were refused.
    int status = 0;

    bool isCancellation() const { return kind == Kind::Cancelled; }
    // The caller gave the work up (or what it needed has gone).
    static ErrorInfo cancelled() { return { Kind::Cancelled, QStringLiteral("cancelled") }; }

    friend bool operator==(const ErrorInfo &, const ErrorInfo &) = default;
};

// The kind and text of a failure.  A null pointer gives Unknown with the text
// "Unknown error", as does an exception that is not a std::exception; any
// other std::exception gives Unknown with its what().
ErrorInfo errorInfo(const std::exception_ptr &error);
