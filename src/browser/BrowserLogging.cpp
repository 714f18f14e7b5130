#include "BrowserLogging.h"

Q_LOGGING_CATEGORY(lcBrowser, "ampwright.browser")
