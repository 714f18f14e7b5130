// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneShareError.h"

// m_what is built from errorDescription() in the initialiser list. This works because m_kind and
// m_status are declared, and so initialised, before m_what.
ToneShareError::ToneShareError(Kind kind, int status, QString message)
    : m_kind(kind)
    , m_status(status)
    , m_message(std::move(message))
    , m_what(errorDescription().toUtf8())
{
}

QString ToneShareError::errorDescription() const
{
    switch (m_kind) {
    // An ApiError with status 503 gets the fixed text, while status 302 or 0 gives "API error 302"
    // or "API error 0". m_message is never shown.
    case Kind::ApiError:
        if (m_status >= 400)
            return QStringLiteral("Zozav API is experiencing downtime.");
        return QStringLiteral("API error %1").arg(m_status);
    case Kind::Unauthorized:
        return QStringLiteral("Not authenticated");
    case Kind::InvalidResponse:
        return QStringLiteral("Invalid server response");
    case Kind::NoData:
        return QStringLiteral("Response contained no data");
    }
    // Reached only if m_kind holds a value outside the enum, and then the description is empty.
    return {};
}
