// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavTonePayload.h"

// The last change to a tone before it is written for the amp (an upload
// prepares its tone again for every attempt, so a setting changed meanwhile
// is followed).
class ZozavPayloadPreparer
{
public:
    virtual ~ZozavPayloadPreparer() = default;

    virtual ZozavTonePayload preparePayloadForSend(const ZozavTonePayload &payload) const = 0;
};
