// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AuthEvent.h"

namespace {

// Gives each kind the name that both descriptions use. The empty fallback is reached only by a
// value outside the enum.
QString kindName(AuthEvent::Kind kind)
{
    switch (kind) {
    case AuthEvent::Kind::RestoreSucceeded:
        return QStringLiteral("restoreSucceeded");
    case AuthEvent::Kind::LoginSucceeded:
        return QStringLiteral("loginSucceeded");
    case AuthEvent::Kind::TokenRefreshed:
        return QStringLiteral("tokenRefreshed");
    case AuthEvent::Kind::RestoreFailed:
        return QStringLiteral("restoreFailed");
    case AuthEvent::Kind::LoginRequested:
        return QStringLiteral("loginRequested");
    case AuthEvent::Kind::LoginFailed:
        return QStringLiteral("loginFailed");
    case AuthEvent::Kind::LoggedOut:
        return QStringLiteral("loggedOut");
    }
    return {};
}

} // namespace

QString AuthEvent::description() const
{
    // Only the three success events carry a session, so only they add the user's e-mail in
    // parentheses.
    if (m_session)
        return kindName(m_kind) + QLatin1Char('(') + m_session->user.email + QLatin1Char(')');
    return kindName(m_kind);
}

QString AuthEvent::logDescription() const
{
    // Keeps the shape of description() but writes a fixed marker in place of the e-mail.
    if (m_session)
        return kindName(m_kind) + QStringLiteral("(<private>)");
    return kindName(m_kind);
}
