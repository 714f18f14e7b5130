#include "AppLogging.h"

Q_LOGGING_CATEGORY(lcApp, "ampwright.app")
Q_LOGGING_CATEGORY(lcAppLoginView, "ampwright.app.LoginView")
