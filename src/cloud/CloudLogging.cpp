#include "CloudLogging.h"

Q_LOGGING_CATEGORY(lcCloud, "ampwright.cloud")
Q_LOGGING_CATEGORY(lcCloudAuthClient, "ampwright.cloud.AuthClient")
Q_LOGGING_CATEGORY(lcCloudKeychain, "ampwright.cloud.KeychainCredentialStore")
Q_LOGGING_CATEGORY(lcCloudRequestLog, "ampwright.cloud.APILogStore")
