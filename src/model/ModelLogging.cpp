#include "ModelLogging.h"

Q_LOGGING_CATEGORY(lcModel, "ampwright.model")
