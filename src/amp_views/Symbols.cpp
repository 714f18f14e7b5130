#include "Symbols.h"

#include "AmpViewsLogging.h"
#include "SymbolImageProvider.h"

#include <QFile>
#include <QMutex>
#include <QQmlEngine>
#include <QSet>

Symbols::Symbols(QObject *parent)
    : QObject(parent)
{
}

Symbols *Symbols::create(QQmlEngine *engine, QJSEngine *)
{
    installImageProvider(*engine);
    return new Symbols;
}

QUrl Symbols::source(const QString &name, const QColor &color)
{
    if (!has(name)) {
        // Once per name, so a list of rows does not repeat it.
        static QMutex mutex;
        static QSet<QString> reported;
        const QMutexLocker lock(&mutex);
        if (!reported.contains(name)) {
            reported.insert(name);
            qCWarning(lcAmpViews) << "no symbol named" << name << "; the fallback symbol is drawn";
        }
    }
    const QString colorText
        = color.isValid() ? color.name(QColor::HexArgb).mid(1) : QStringLiteral("ff000000");
    return QUrl(QStringLiteral("image://%1/%2/%3")
                    .arg(QLatin1String(SymbolImageProvider::providerId), colorText, name));
}

bool Symbols::has(const QString &name)
{
    return !name.isEmpty() && QFile::exists(resourcePath(name));
}

QString Symbols::resourcePath(const QString &name)
{
    return QStringLiteral(":/Ampwright/AmpViews/symbols/") + name + QStringLiteral(".svg");
}

void Symbols::installImageProvider(QQmlEngine &engine)
{
    const QString id = QLatin1String(SymbolImageProvider::providerId);
    if (!engine.imageProvider(id))
        engine.addImageProvider(id, new SymbolImageProvider);
}
