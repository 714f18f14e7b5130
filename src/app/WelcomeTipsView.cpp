// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "WelcomeTipsView.h"

#include <QVariantMap>

WelcomeTipsView::WelcomeTipsView(QObject *parent)
    : ViewModel(parent)
{
}

// Ids run 0 to 3 in the order shown; icon strings are symbol names and stay untranslated, while
// titles and details go through tr() on each call.
QList<WelcomeTipsView::Tip> WelcomeTipsView::tips()
{
    return {
        { 0, QStringLiteral("antenna.radiowaves.left.and.right"), tr("One connection at a time"),
            tr("Your computer should be the only device connected to the Zozav via Bluetooth.") },
        { 1, QStringLiteral("keyboard"), tr("Quit to release"),
            tr("To use the Zozav app again, close Ampwright (Ctrl+Q).") },
        { 2, QStringLiteral("guitars"), tr("Have fun!"),
            tr("Browse tones, send them to your amp, and make some noise.") },
        { 3, QStringLiteral("waveform.slash"), tr("Tones fizzling out?"),
            tr("If your signal cuts out when you play softly or dial down the volume, try Disable "
               "Noise Gate in Settings.") },
    };
}

// Calls tips() afresh, so each read of the property gets the texts in the current language, kept
// in the same order.
QVariantList WelcomeTipsView::tipsVariant()
{
    QVariantList result;
    for (const Tip &tip : tips()) {
        // One map per tip, so QML can read each entry's fields by name.
        result.append(QVariantMap { { QStringLiteral("id"), tip.id }, { QStringLiteral("icon"), tip.icon },
            { QStringLiteral("title"), tip.title }, { QStringLiteral("detail"), tip.detail } });
    }
    return result;
}
