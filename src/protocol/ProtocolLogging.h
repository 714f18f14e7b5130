#pragma once

#include <QLoggingCategory>

// "ampwright.protocol": the amp message protocol (parameter sends).
Q_DECLARE_LOGGING_CATEGORY(lcProtocol)
