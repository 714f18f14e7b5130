// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"

#include <QList>
#include <QString>

// CloudTone's == looks at the like state only; these compare every field.

// The name of the first field in which `a` and `b` differ; empty when they
// agree in all.
inline QString firstDifference(const CloudTone &a, const CloudTone &b)
{
#define AMPWRIGHT_SAME_FIELD(field)                                                                          \
    if (!(a.field == b.field))                                                                               \
        return QStringLiteral(#field);
    AMPWRIGHT_SAME_FIELD(id)
    AMPWRIGHT_SAME_FIELD(name)
    AMPWRIGHT_SAME_FIELD(category)
    AMPWRIGHT_SAME_FIELD(description)
    AMPWRIGHT_SAME_FIELD(tags)
    AMPWRIGHT_SAME_FIELD(isFeatured)
    AMPWRIGHT_SAME_FIELD(presetFeatures)
    AMPWRIGHT_SAME_FIELD(presetScene)
    AMPWRIGHT_SAME_FIELD(licenseTier)
    AMPWRIGHT_SAME_FIELD(status)
    AMPWRIGHT_SAME_FIELD(creatorId)
    AMPWRIGHT_SAME_FIELD(presetFor)
    AMPWRIGHT_SAME_FIELD(signalChainType)
    AMPWRIGHT_SAME_FIELD(activeEffects)
    AMPWRIGHT_SAME_FIELD(imageUrl)
    AMPWRIGHT_SAME_FIELD(thumbUrl)
    AMPWRIGHT_SAME_FIELD(numLikes)
    AMPWRIGHT_SAME_FIELD(numComments)
    AMPWRIGHT_SAME_FIELD(numDownloads)
    AMPWRIGHT_SAME_FIELD(ratingSum)
    AMPWRIGHT_SAME_FIELD(ratingAvg)
    AMPWRIGHT_SAME_FIELD(ratingCount)
    AMPWRIGHT_SAME_FIELD(createdOn)
    AMPWRIGHT_SAME_FIELD(updatedOn)
    AMPWRIGHT_SAME_FIELD(version)
    AMPWRIGHT_SAME_FIELD(presetData)
    AMPWRIGHT_SAME_FIELD(presetMeta)
    AMPWRIGHT_SAME_FIELD(creator)
    AMPWRIGHT_SAME_FIELD(commentsList)
    AMPWRIGHT_SAME_FIELD(userLiked)
    AMPWRIGHT_SAME_FIELD(presetDataTooLarge)
#undef AMPWRIGHT_SAME_FIELD
    return {};
}

// As firstDifference, for two lists: "count", or "[i].field".
inline QString firstDifference(const QList<CloudTone> &a, const QList<CloudTone> &b)
{
    if (a.size() != b.size())
        return QStringLiteral("count");
    for (qsizetype i = 0; i < a.size(); ++i) {
        const QString field = firstDifference(a.at(i), b.at(i));
        if (!field.isEmpty())
            return QStringLiteral("[%1].%2").arg(i).arg(field);
    }
    return {};
}
