#pragma once

#include <QLoggingCategory>

// "ampwright.amp_views": the amp views and the view environment.
Q_DECLARE_LOGGING_CATEGORY(lcAmpViews)
