// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppVersion.h"

#include <QCoreApplication>

namespace {

// Blank or whitespace-only text becomes an em dash, so neither version text shows empty; any other
// text is returned as given, untrimmed.
QString orDash(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("\u2014") : text;
}

} // namespace

QString appShortVersion()
{
    return orDash(QCoreApplication::applicationVersion());
}

QString appBuildNumber()
{
    return orDash(QStringLiteral(AMPWRIGHT_BUILD_NUMBER));
}
