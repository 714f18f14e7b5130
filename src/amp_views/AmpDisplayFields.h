// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpDisplayState.h"
#include "DisplayText.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class ZozavBLEManager;

// What the now-playing bar and the floating panel show of the tone on the
// amp: its name, its picture, and either its creator or the amp its chain
// uses.  Each of those views holds one that follows the manager's display
// state; `changed` is emitted only when the state really changes.
class AmpDisplayFields : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("A view holds the display fields it shows.")
    Q_PROPERTY(QString name READ name NOTIFY changed)
    // The tone's picture as a ToneImage, or nothing.
    Q_PROPERTY(QVariant image READ image NOTIFY changed)
    Q_PROPERTY(QString creatorName READ creatorName NOTIFY changed)
    Q_PROPERTY(bool showsCreator READ showsCreator NOTIFY changed)
    Q_PROPERTY(bool showsAmpInfo READ showsAmpInfo NOTIFY changed)
    Q_PROPERTY(QString ampName READ ampName NOTIFY changed)
    // The amp's symbol ("guitars" while there is none to show).
    Q_PROPERTY(QString ampIcon READ ampIcon NOTIFY changed)

public:
    using QObject::QObject;

    const AmpDisplayState &state() const { return m_state; }
    void setState(const AmpDisplayState &state);
    // Takes the manager's display state now and on every change of it.
    void follow(const ZozavBLEManager &ble);

    QString name() const { return DisplayText::isolated(m_state.name); }
    QVariant image() const;
    QString creatorName() const { return DisplayText::isolated(m_state.creatorName.value_or(QString())); }
    bool showsCreator() const { return m_state.creatorName.has_value(); }
    // The amp is named only where there is no creator to show.
    bool showsAmpInfo() const { return !showsCreator() && m_state.ampInfo.has_value(); }
    QString ampName() const { return m_state.ampInfo ? m_state.ampInfo->name : QString(); }
    QString ampIcon() const;

signals:
    void changed();

private:
    AmpDisplayState m_state;
};
