/*
 * Defines the desktop logging category that the header declares.
 */
#include "DesktopLogging.h"

Q_LOGGING_CATEGORY(lcDesktop, "ampwright.desktop")
