#include "CloudLogging.h"

Q_LOGGING_CATEGORY(lcAuthClient, "ampwright.AuthClient")
Q_LOGGING_CATEGORY(lcApiLog, "ampwright.APILogStore")
