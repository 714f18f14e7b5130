/*
 * Defines the logging categories for the web client and the keychain credential store that the
 * header declares.
 */
#include "WebClientLogging.h"

Q_LOGGING_CATEGORY(lcToneShareClient, "ampwright.ToneShareClient")
Q_LOGGING_CATEGORY(lcKeychain, "ampwright.KeychainCredentialStore")
