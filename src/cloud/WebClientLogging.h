#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcToneShareClient) // "ampwright.ToneShareClient": the web client
Q_DECLARE_LOGGING_CATEGORY(lcKeychain)        // "ampwright.KeychainCredentialStore"
