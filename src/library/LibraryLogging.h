#pragma once

#include <QLoggingCategory>

// The tone library store's log ("ampwright.TonesPaging"): page loads, shared
// in-flight loads, prefetches and the artwork caches.
Q_DECLARE_LOGGING_CATEGORY(lcTonesPaging)
