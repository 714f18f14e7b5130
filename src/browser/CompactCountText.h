// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>

// The short form of a count that the tone drawer's statistics show: below
// 1000 the plain number ("999", "-2000"), otherwise thousands with one
// fraction digit in the locale's number format and "k" ("1.0k", "12.3k",
// "2,500.0k"; "1,5k" with a decimal comma).  Thousands are rounded to the
// nearest tenth, ties to the even tenth; there is no unit past "k".
//
// The rounding is done in integers: a double such as 1.25 would be rounded
// by the locale's formatter, which rounds ties away from zero.
QString compactCountText(qint64 count, const QLocale &locale = QLocale());
