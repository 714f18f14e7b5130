#include "WelcomeTipsView.h"

#include <QVariantMap>

WelcomeTipsView::WelcomeTipsView(QObject *parent)
    : ViewModel(parent)
{
}

const QList<WelcomeTipsView::Tip> &WelcomeTipsView::tips()
{
    static const QList<Tip> list {
        { 0, QStringLiteral("antenna.radiowaves.left.and.right"), QStringLiteral("One connection at a time"),
            QStringLiteral("Your computer should be the only device connected to the Zozav via Bluetooth.") },
        { 1, QStringLiteral("keyboard"), QStringLiteral("Quit to release"),
            QStringLiteral("To use the Zozav app again, close Ampwright (Ctrl+Q).") },
        { 2, QStringLiteral("guitars"), QStringLiteral("Have fun!"),
            QStringLiteral("Browse tones, send them to your amp, and make some noise.") },
        { 3, QStringLiteral("waveform.slash"), QStringLiteral("Tones fizzling out?"),
            QStringLiteral(
                "If your signal cuts out when you play softly or dial down the volume, try Disable "
                "Noise Gate in Settings.") },
    };
    return list;
}

QVariantList WelcomeTipsView::tipsVariant()
{
    QVariantList result;
    for (const Tip &tip : tips()) {
        result.append(QVariantMap { { QStringLiteral("id"), tip.id }, { QStringLiteral("icon"), tip.icon },
            { QStringLiteral("title"), tip.title }, { QStringLiteral("detail"), tip.detail } });
    }
    return result;
}
