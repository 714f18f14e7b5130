#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QString>

// Draws the symbols of the symbol set (monochrome SVGs in the resources,
// named after the symbols the records carry) in one colour, at the size the
// Image asks for.  The colour is applied here, in C++, so tinting needs no
// shader and works on the software scene graph.
//
// Image ids read "<AARRGGBB>/<symbol name>", as Symbols::source() makes them.
class SymbolImageProvider final : public QQuickImageProvider
{
public:
    static constexpr auto providerId = "symbol";
    // The size drawn when the Image asks for none.
    static constexpr int defaultSize = 64;

    SymbolImageProvider();

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The symbol drawn in `color`, fitted into `size` with its aspect kept.
    // An unknown name draws the fallback symbol.
    static QImage render(const QString &name, const QColor &color, const QSize &size);
};
