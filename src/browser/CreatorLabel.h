// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// The "by" line of a ToneShare tone's creator, with the verified mark for
// the amp maker's own account (a name holding "Zozav" in any letter case)
// and, where the host wants it, the creator's picture before it.
class CreatorLabel : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(CreatorLabelModel)
    // A CloudTone.
    Q_PROPERTY(QVariant tone READ toneVariant WRITE setToneVariant NOTIFY toneChanged)
    Q_PROPERTY(QString text READ text NOTIFY toneChanged)
    Q_PROPERTY(bool isVerified READ isVerified NOTIFY toneChanged)
    // The picture's address: the thumbnail's, else the full picture's, else "".
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY toneChanged)

public:
    explicit CreatorLabel(QObject *parent = nullptr);

    // The amp maker's own account.
    static bool isVerifiedName(const QString &fullName);

    void setTone(const CloudTone &tone);
    QVariant toneVariant() const { return QVariant::fromValue(m_tone); }
    void setToneVariant(const QVariant &tone);

    QString text() const;
    bool isVerified() const { return isVerifiedName(m_tone.creator.userprofile.fullName); }
    QString avatarUrl() const;

signals:
    void toneChanged();

private:
    CloudTone m_tone;
};
