#include "AmpViewsLogging.h"

Q_LOGGING_CATEGORY(lcAmpViews, "ampwright.views")
