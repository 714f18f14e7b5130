// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "Session.h"

#include <QObject>
#include <QString>

#include <optional>

// What the account flows report to the sign-in state machine.  The three
// success events carry the new session.
class AuthEvent
{
    Q_GADGET

public:
    enum class Kind {
        RestoreSucceeded, // session: the stored token was accepted
        LoginSucceeded, // session: a sign-in completed
        TokenRefreshed, // session: a refresh, also one made during restore
        RestoreFailed,
        LoginRequested,
        LoginFailed,
        LoggedOut,
    };
    Q_ENUM(Kind)

    static AuthEvent restoreSucceeded(Session session)
    {
        return { Kind::RestoreSucceeded, std::move(session) };
    }
    static AuthEvent loginSucceeded(Session session) { return { Kind::LoginSucceeded, std::move(session) }; }
    static AuthEvent tokenRefreshed(Session session) { return { Kind::TokenRefreshed, std::move(session) }; }
    static AuthEvent restoreFailed() { return { Kind::RestoreFailed, std::nullopt }; }
    static AuthEvent loginRequested() { return { Kind::LoginRequested, std::nullopt }; }
    static AuthEvent loginFailed() { return { Kind::LoginFailed, std::nullopt }; }
    static AuthEvent loggedOut() { return { Kind::LoggedOut, std::nullopt }; }

    Kind kind() const { return m_kind; }
    // The event's session; null for the events without one.
    const Session *session() const { return m_session ? &*m_session : nullptr; }

    // "loginSucceeded(" e-mail ")" and so on.  Holds the user's e-mail:
    // for display and tests only, never for a log.
    QString description() const;
    // The same with the e-mail left out: "loginSucceeded(<private>)".
    QString logDescription() const;

private:
    AuthEvent(Kind kind, std::optional<Session> session)
        : m_kind(kind)
        , m_session(std::move(session))
    {
    }

    Kind m_kind;
    std::optional<Session> m_session;
};
