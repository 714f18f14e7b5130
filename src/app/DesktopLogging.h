#pragma once

#include <QLoggingCategory>

// "ampwright.desktop": the floating panel, the tray item, the settings
// window and the login item.
Q_DECLARE_LOGGING_CATEGORY(lcDesktop)
