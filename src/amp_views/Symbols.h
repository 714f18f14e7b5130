#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// The symbol set: one monochrome SVG per symbol name in the module's
// "symbols" folder (":/Ampwright/AmpViews/symbols/<name>.svg"), keyed by the
// names the records and views use ("bolt.fill", "guitars").  QML asks the
// singleton `Symbols` for an image source in a colour; the `SymbolIcon`
// item wraps that.  A name without a file draws the fallback symbol and logs
// a warning, so a missing file shows up in the view tests.
//
// A new symbol is one more SVG in that folder (24 x 24, black on
// transparent); see the README there.
class Symbols : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit Symbols(QObject *parent = nullptr);

    // Also gives the engine the symbol image provider.
    static Symbols *create(QQmlEngine *engine, QJSEngine *scriptEngine);

    // "image://symbol/<AARRGGBB>/<name>".
    Q_INVOKABLE static QUrl source(const QString &name, const QColor &color);
    Q_INVOKABLE static bool has(const QString &name);

    static QString resourcePath(const QString &name);
    static QString fallbackName() { return QStringLiteral("questionmark.square"); }
    // Adds the symbol image provider to the engine unless it has one.
    static void installImageProvider(QQmlEngine &engine);
};
