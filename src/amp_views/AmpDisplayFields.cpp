// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpDisplayFields.h"

#include "AmpGainCategory.h"
#include "ZozavBLEManager.h"

// An equal state returns before the assignment, so the views bound to the properties hear
// `changed` only when something they show could differ.
void AmpDisplayFields::setState(const AmpDisplayState &state)
{
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}

void AmpDisplayFields::follow(const ZozavBLEManager &ble)
{
    // Qt drops this connection when either object is destroyed; the call below takes the current
    // state at once instead of waiting for the first change.
    connect(&ble, &ZozavBLEManager::ampDisplayStateChanged, this,
        [this, &ble] { setState(ble.ampDisplayState()); });
    setState(ble.ampDisplayState());
}

QVariant AmpDisplayFields::image() const
{
    return m_state.image ? QVariant::fromValue(*m_state.image) : QVariant();
}

QString AmpDisplayFields::ampIcon() const
{
    // The unknown symbol stands in both when there is no amp info and when its icon is empty.
    if (!m_state.ampInfo || m_state.ampInfo->icon.isEmpty())
        return AmpGainCategory::unknownSystemImage();
    return m_state.ampInfo->icon;
}
