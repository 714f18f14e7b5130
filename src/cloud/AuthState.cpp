// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AuthState.h"

// Each outcome is accepted only from the case its flow started in. For example, LoginSucceeded
// arriving while Restoring returns *this unchanged and drops the event's session.
AuthState AuthState::applying(const AuthEvent &event) const
{
    using Event = AuthEvent::Kind;
    switch (event.kind()) {
    case Event::RestoreSucceeded:
        return m_kind == Kind::Restoring ? loggedIn(*event.session()) : *this;
    case Event::LoginSucceeded:
        return m_kind == Kind::LoggingIn ? loggedIn(*event.session()) : *this;
    case Event::TokenRefreshed:
        // A refresh also completes a restore whose stored token had to be refreshed. From
        // LoggedOut or LoggingIn it is ignored, so a refresh that finishes after a logout does not
        // sign the user back in.
        return m_kind == Kind::LoggedIn || m_kind == Kind::Restoring ? loggedIn(*event.session()) : *this;
    case Event::RestoreFailed:
        return m_kind == Kind::Restoring ? loggedOut() : *this;
    case Event::LoginRequested:
        return m_kind == Kind::LoggedOut ? loggingIn() : *this;
    case Event::LoginFailed:
        return m_kind == Kind::LoggingIn ? loggedOut() : *this;
    case Event::LoggedOut:
        // Logout applies from every case.
        return loggedOut();
    }
    return *this;
}

QString AuthState::description() const
{
    switch (m_kind) {
    case Kind::LoggedIn:
        // Only loggedIn() builds this case, and it always sets a session, so the dereference has
        // one.
        return QStringLiteral("loggedIn(") + m_session->user.email + QLatin1Char(')');
    case Kind::Restoring:
        return QStringLiteral("restoring");
    case Kind::LoggedOut:
        return QStringLiteral("loggedOut");
    case Kind::LoggingIn:
        return QStringLiteral("loggingIn");
    }
    return {};
}

QString AuthState::logDescription() const
{
    // Only the signed-in case holds an e-mail, so every other case reuses description().
    if (m_kind == Kind::LoggedIn)
        return QStringLiteral("loggedIn(<private>)");
    return description();
}
