#pragma once

#include <QLoggingCategory>

// Logging categories of the ToneShare account and client.
Q_DECLARE_LOGGING_CATEGORY(lcAuthClient) // "ampwright.AuthClient": sign-in, session, logout
Q_DECLARE_LOGGING_CATEGORY(lcApiLog) // "ampwright.APILogStore": the web-request log itself
Q_DECLARE_LOGGING_CATEGORY(lcToneShareClient) // "ampwright.ToneShareClient": the web client
Q_DECLARE_LOGGING_CATEGORY(lcKeychain) // "ampwright.KeychainCredentialStore"
