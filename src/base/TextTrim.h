// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// The one trim of what a user types for a name or a search: spaces (any
// Unicode space separator, the no-break space included) and tabs go from
// both ends; line breaks and every other character stay.  QString::trimmed()
// would also take line breaks and leave the no-break and other wide spaces.
class TextTrim
{
public:
    static QString spacesAndTabs(const QString &text);
    static bool isSpaceOrTab(QChar c);
};
