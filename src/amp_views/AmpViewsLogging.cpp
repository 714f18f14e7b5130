#include "AmpViewsLogging.h"

Q_LOGGING_CATEGORY(lcAmpViews, "ampwright.amp_views")
