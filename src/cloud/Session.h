// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AuthTokens.h"
#include "User.h"

#include <QDateTime>

// A signed-in session: the account as the user service returned it, its
// tokens and when the PG token expires.  A plain value.
struct Session
{
    User user;
    AuthTokens tokens;
    QDateTime expiresAt;
};
