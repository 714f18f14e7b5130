// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CreatorLabel.h"

#include "DisplayText.h"

CreatorLabel::CreatorLabel(QObject *parent)
    : QObject(parent)
{
}

bool CreatorLabel::isVerifiedName(const QString &fullName)
{
    // Both sides are lowered with the current locale, so "ZOZAV Official" matches. An empty name
    // is never verified.
    return QLocale().toLower(fullName).contains(QLocale().toLower(QStringLiteral("Zozav")));
}

void CreatorLabel::setTone(const CloudTone &tone)
{
    // No comparison is made: setting the same record again still emits toneChanged.
    m_tone = tone;
    emit toneChanged();
}

void CreatorLabel::setToneVariant(const QVariant &tone)
{
    if (tone.canConvert<CloudTone>())
        setTone(tone.value<CloudTone>());
}

QString CreatorLabel::text() const
{
    // The name is wrapped by DisplayText::isolated before it is placed into "by %1".
    return tr("by %1").arg(DisplayText::isolated(m_tone.creator.userprofile.fullName));
}

QString CreatorLabel::avatarUrl() const
{
    const CloudToneCreatorProfile &profile = m_tone.creator.userprofile;
    // The thumbnail wins. A missing thumbnail falls back to the full picture, and with neither the
    // result is "".
    return profile.profileThumbUrl.value_or(profile.profileImageUrl.value_or(QString()));
}
