/*
 * Defines the lcProtocol logging category that the header declares.
 */
#include "ProtocolLogging.h"

Q_LOGGING_CATEGORY(lcProtocol, "ampwright.protocol")
