// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QImage>
#include <QSize>
#include <QString>

// The symbol set: one monochrome SVG per symbol name in the module's
// "symbols" folder (":/Ampwright/AmpViews/symbols/<name>.svg"), keyed by the
// names the records and views use ("bolt.fill", "guitars").  This is the one
// place that finds and draws them; QML shows them with `SymbolIcon`.  A name
// without a file draws the fallback symbol.
//
// A new symbol is one more SVG in that folder (24 x 24, black on
// transparent); see the README there.
class Symbols
{
public:
    static bool has(const QString &name);
    static QString resourcePath(const QString &name);
    static QString fallbackName() { return QStringLiteral("questionmark.square"); }

    // The symbol drawn in `color`, fitted into `size` with its aspect kept
    // and centred.  The colour is applied here, in C++, so tinting needs no
    // shader and works on the software scene graph.
    static QImage render(const QString &name, const QColor &color, const QSize &size);
};
