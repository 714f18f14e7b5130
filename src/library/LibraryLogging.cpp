#include "LibraryLogging.h"

Q_LOGGING_CATEGORY(lcTonesPaging, "ampwright.TonesPaging")
