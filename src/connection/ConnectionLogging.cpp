/*
 * Defines the "ampwright.connection" logging category that the header declares.
 */
#include "ConnectionLogging.h"

Q_LOGGING_CATEGORY(lcConnection, "ampwright.connection")
