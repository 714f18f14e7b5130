// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>

// The process's environment variables, taken once on first use; later
// changes to the environment are not seen.
const QHash<QString, QString> &processEnvironment();

// Splits "e-mail:password" at its first colon only, trimming white space and
// line breaks from both halves.  Nothing when there is no colon or either
// trimmed half is empty; a password may itself hold colons.
std::optional<std::pair<QString, QString>> splitCredentialPair(const QString &text);
