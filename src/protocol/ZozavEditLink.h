// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ZozavParamHealthEvent.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// What the parameter sender asks of the amp side: the way out for its
// commands, a read of the amp's tone for its checks and where their outcome
// goes, the link's state, and the user's settings as the live model applies
// them.
class ZozavEditLink
{
public:
    virtual ~ZozavEditLink() = default;

    // Frames and writes one command (packed).
    virtual void sendEditCommand(quint8 cmd, quint8 sub, const QByteArray &body) = 0;
    // Asks the amp for its current tone; the reply later ends in verify().
    virtual void requestCurrentTone() = 0;
    // The outcome of one check of the edits against the amp's tone.
    virtual void reportEditHealth(ZozavParamHealthEvent event) = 0;
    virtual bool isConnected() const = 0;
    virtual bool isSendingTone() const = 0;
    // The value the live model is expected to hold for a value the amp
    // reported, under the user's settings.
    virtual float applyUserSettings(const QString &effectDspId, int paramIndex, float value) const = 0;
};
