#pragma once

#include <QLoggingCategory>

// "ampwright.connection": the Bluetooth manager, the QtBluetooth central and
// its peripherals.
Q_DECLARE_LOGGING_CATEGORY(lcConnection)
