#pragma once

#include <QLoggingCategory>

// "ampwright.bluetooth": the QtBluetooth central and peripherals.
Q_DECLARE_LOGGING_CATEGORY(lcBluetooth)
