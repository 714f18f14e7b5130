#include "CloudLogging.h"

Q_LOGGING_CATEGORY(lcAuthClient, "ampwright.AuthClient")
Q_LOGGING_CATEGORY(lcApiLog, "ampwright.APILogStore")
Q_LOGGING_CATEGORY(lcToneShareClient, "ampwright.ToneShareClient")
Q_LOGGING_CATEGORY(lcKeychain, "ampwright.KeychainCredentialStore")
