// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The column layout of the tone grid and its loading skeleton: as many
// columns of at least 240 as fit with 18 between them (at least one), each
// as wide as the width shared out, but never wider than 260.  Items sit at
// the top of their row.
struct ToneGridColumns
{
    static constexpr double minimumItemWidth = 240;
    static constexpr double maximumItemWidth = 260;
    static constexpr double spacing = 18;

    int count = 1;
    double itemWidth = minimumItemWidth;

    // The layout for a grid `width` wide.
    static ToneGridColumns forWidth(double width);

    bool operator==(const ToneGridColumns &) const = default;
};

// The same rule for QML: `ToneGrid.columnCount(width)`,
// `ToneGrid.itemWidth(width)`, `ToneGrid.spacing`.
class ToneGrid : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(double spacing READ spacing CONSTANT)

public:
    using QObject::QObject;

    double spacing() const { return ToneGridColumns::spacing; }
    Q_INVOKABLE int columnCount(double width) const { return ToneGridColumns::forWidth(width).count; }
    Q_INVOKABLE double itemWidth(double width) const { return ToneGridColumns::forWidth(width).itemWidth; }
};
