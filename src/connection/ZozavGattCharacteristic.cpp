#include "ZozavGattCharacteristic.h"

ZozavGattCharacteristic::ZozavGattCharacteristic(
    QString uuid, Properties properties, const std::shared_ptr<ZozavGattService> &service)
    : m_uuid(std::move(uuid))
    , m_properties(properties)
    , m_service(service)
{
}
