#include "ZozavDevice.h"

ZozavDevice ZozavDevice::make(const ZozavPeripheralRef &peripheral, const QString &name, int rssi)
{
    ZozavDevice device;
    device.id = peripheral->identifier();
    device.name = name;
    device.rssi = rssi;
    device.peripheral = peripheral;
    device.model = zozavAmpModelFromName(name);
    return device;
}
