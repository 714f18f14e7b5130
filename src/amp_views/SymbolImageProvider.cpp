/*
 * Turns an image id of a colour and a symbol name into a tinted picture of that symbol.
 * requestImage splits the id and settles the colour and the size. render then draws the SVG fitted
 * and centred, and recolours it.
 */
#include "SymbolImageProvider.h"

#include "Symbols.h"

#include <QPainter>
#include <QSvgRenderer>

SymbolImageProvider::SymbolImageProvider()
    : QQuickImageProvider(QQuickImageProvider::Image)
{
}

QImage SymbolImageProvider::requestImage(const QString &id, QSize *size, const QSize &requestedSize)
{
    const qsizetype slash = id.indexOf(QLatin1Char('/'));
    const QString colorText = slash < 0 ? QString() : id.left(slash);
    const QString name = slash < 0 ? id : id.mid(slash + 1);
    QColor color(QLatin1Char('#') + colorText);
    // A colour text that QColor cannot parse draws the symbol in black.
    if (!color.isValid())
        color = Qt::black;
    QSize wanted = requestedSize;
    // A missing side copies the other one, so a request of 0 by 24 gives 24 by 24; with neither
    // side set, the picture is defaultSize square.
    if (wanted.width() <= 0 && wanted.height() <= 0)
        wanted = QSize(defaultSize, defaultSize);
    else if (wanted.width() <= 0)
        wanted.setWidth(wanted.height());
    else if (wanted.height() <= 0)
        wanted.setHeight(wanted.width());
    const QImage image = render(name, color, wanted);
    if (size)
        *size = image.size();
    return image;
}

QImage SymbolImageProvider::render(const QString &name, const QColor &color, const QSize &size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // The picture starts transparent, so an invalid SVG still returns a blank image of the asked
    // size.
    image.fill(Qt::transparent);
    QSvgRenderer renderer(Symbols::resourcePath(Symbols::has(name) ? name : Symbols::fallbackName()));
    if (!renderer.isValid())
        return image;
    // Fit the drawing's aspect into the requested box, centred.
    QSizeF drawn = renderer.defaultSize();
    drawn.scale(QSizeF(size), Qt::KeepAspectRatio);
    // For example, a 24 by 24 drawing in a 64 by 32 box scales to 32 by 32 and sits at x 16, y 0.
    const QRectF target((size.width() - drawn.width()) / 2, (size.height() - drawn.height()) / 2,
        drawn.width(), drawn.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, target);
    // Keep the drawing's coverage, replace its colour.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(image.rect(), color);
    return image;
}
