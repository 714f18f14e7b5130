// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLoggingCategory>

// "ampwright.cloud": the ToneShare account and client.  Its finer categories
// let one part be switched on alone (QT_LOGGING_RULES="ampwright.cloud*=true"
// takes them all).
Q_DECLARE_LOGGING_CATEGORY(lcCloud)
// "ampwright.cloud.AuthClient": sign-in, session, logout.
Q_DECLARE_LOGGING_CATEGORY(lcCloudAuthClient)
// "ampwright.cloud.KeychainCredentialStore": the keyring and its items.
Q_DECLARE_LOGGING_CATEGORY(lcCloudKeychain)
// "ampwright.cloud.APILogStore": the web-request log file's own troubles.
Q_DECLARE_LOGGING_CATEGORY(lcCloudRequestLog)
