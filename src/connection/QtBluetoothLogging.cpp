/*
 * Defines the lcBluetooth category, "ampwright.bluetooth", that the header declares.
 */
#include "QtBluetoothLogging.h"

Q_LOGGING_CATEGORY(lcBluetooth, "ampwright.bluetooth")
