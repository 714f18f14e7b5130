/*
 * Gives the abstract central seam its out-of-line virtual destructor.
 */
#include "ZozavCentralManaging.h"

ZozavCentralManaging::~ZozavCentralManaging() = default;
