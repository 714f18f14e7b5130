// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AuthEvent.h"
#include "Session.h"

#include <QObject>
#include <QString>

#include <optional>

// Whether the user is signed in to the account service, with the session in
// force when so.  Changed only by applying an AuthEvent.  Two states are
// equal when their cases are: two signed-in states with different sessions
// compare equal, so a refresh that only replaces the session is no change.
class AuthState
{
    Q_GADGET
    Q_PROPERTY(Kind kind READ kind)
    Q_PROPERTY(bool isLoggedIn READ isLoggedIn)

public:
    enum class Kind {
        LoggedIn, // signed in; the session in force
        Restoring, // the start-up restore is under way; every client starts here
        LoggedOut, // no session
        LoggingIn, // a sign-in is under way
    };
    Q_ENUM(Kind)

    // Restoring.
    AuthState() = default;

    static AuthState loggedIn(Session session) { return AuthState(Kind::LoggedIn, std::move(session)); }
    static AuthState restoring() { return AuthState(Kind::Restoring, std::nullopt); }
    static AuthState loggedOut() { return AuthState(Kind::LoggedOut, std::nullopt); }
    static AuthState loggingIn() { return AuthState(Kind::LoggingIn, std::nullopt); }

    Kind kind() const { return m_kind; }
    bool isLoggedIn() const { return m_kind == Kind::LoggedIn; }
    // The session in force; null unless signed in.
    const Session *session() const { return m_session ? &*m_session : nullptr; }

    // The next state after `event`.  An event that does not apply to the
    // current case leaves the state as it is (its session too) and drops
    // the event's session.  Pure and total.
    AuthState applying(const AuthEvent &event) const;

    friend bool operator==(const AuthState &a, const AuthState &b) { return a.m_kind == b.m_kind; }
    static bool caseDiffers(const AuthState &a, const AuthState &b) { return !(a == b); }

    // "loggedIn(" e-mail ")", "restoring", "loggedOut", "loggingIn".  Holds
    // the user's e-mail: for display and tests only, never for a log.
    QString description() const;
    // The same with the e-mail left out: "loggedIn(<private>)".
    QString logDescription() const;

private:
    AuthState(Kind kind, std::optional<Session> session)
        : m_kind(kind)
        , m_session(std::move(session))
    {
    }

    Kind m_kind = Kind::Restoring;
    std::optional<Session> m_session;
};
