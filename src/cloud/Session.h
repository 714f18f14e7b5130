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
