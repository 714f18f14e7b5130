// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CompactCountText.h"

QString compactCountText(qint64 count, const QLocale &locale)
{
    if (count < 1000)
        return QString::number(count);
    qint64 tenths = count / 100;
    const qint64 rest = count % 100;
    if (rest > 50 || (rest == 50 && tenths % 2 == 1))
        ++tenths;
    // Whole thousands and the tenth written apart: a double past 2^53 would
    // no longer hold the tenth.
    return locale.toString(tenths / 10) + locale.decimalPoint() + locale.toString(tenths % 10)
        + QLatin1Char('k');
}
