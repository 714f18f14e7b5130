#include "ZozavGattService.h"

ZozavGattService::ZozavGattService(QString uuid)
    : m_uuid(std::move(uuid))
{
}
