/*
 * Defines the peripheral's virtual destructor out of line, with default behaviour.
 */
#include "ZozavPeripheral.h"

ZozavPeripheral::~ZozavPeripheral() = default;
