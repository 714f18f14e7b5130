#include "LibraryLogging.h"

Q_LOGGING_CATEGORY(lcLibrary, "ampwright.library")
Q_LOGGING_CATEGORY(lcLibraryPaging, "ampwright.library.TonesPaging")
