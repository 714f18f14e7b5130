#pragma once

#include <QLoggingCategory>

// The tone browser's views ("ampwright.browser").
Q_DECLARE_LOGGING_CATEGORY(lcBrowser)
