#pragma once

#include <QLoggingCategory>

// The tone data model's log ("ampwright.model").
Q_DECLARE_LOGGING_CATEGORY(lcModel)
