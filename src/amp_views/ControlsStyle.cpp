// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ControlsStyle.h"

#include "KeyActivation.h"
#include "LoneTabStop.h"
#include "SystemColor.h"

#include <QQuickStyle>

void useControlsStyle()
{
    // Once per process: Qt refuses a second call after QML has loaded.
    static const bool chosen = [] {
        QQuickStyle::setStyle(QStringLiteral("Fusion"));
        return true;
    }();
    Q_UNUSED(chosen);
    // These two installs run on every call, outside the once-only guard that protects the style.
    KeyActivation::install();
    LoneTabStop::install();
}

QPalette controlsPalette(ColorScheme scheme)
{
    // Every role gets a fixed grey for the scheme except the highlight. The highlight and links
    // take the system blue in the scheme's shade.
    const bool dark = scheme == ColorScheme::Dark;
    const QColor window = dark ? QColor(40, 40, 44) : QColor(239, 239, 242);
    const QColor base = dark ? QColor(30, 30, 34) : QColor(255, 255, 255);
    const QColor button = dark ? QColor(58, 58, 64) : QColor(246, 246, 248);
    const QColor text = dark ? QColor(242, 242, 247) : QColor(28, 28, 32);
    const QColor disabledText = dark ? QColor(130, 130, 138) : QColor(160, 160, 166);
    const QColor highlight = systemColor(SystemColor::Blue, scheme);

    // This constructor derives the other roles from the button and window colours. The calls below
    // overwrite nearly all of them, so the derived values remain only for roles not set here.
    QPalette palette(button, window);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? QColor(46, 46, 52) : QColor(245, 245, 247));
    palette.setColor(QPalette::ToolTipBase, base);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, disabledText);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, highlight);
    palette.setColor(QPalette::Light, dark ? QColor(78, 78, 86) : QColor(255, 255, 255));
    palette.setColor(QPalette::Midlight, dark ? QColor(66, 66, 72) : QColor(226, 226, 230));
    palette.setColor(QPalette::Mid, dark ? QColor(50, 50, 56) : QColor(190, 190, 196));
    palette.setColor(QPalette::Dark, dark ? QColor(24, 24, 28) : QColor(150, 150, 156));
    palette.setColor(QPalette::Shadow, dark ? QColor(0, 0, 0) : QColor(110, 110, 116));
    // setColor without a group writes every colour group. These calls then replace only the
    // Disabled group, so disabled text and selection turn grey while the active and inactive
    // groups keep the colours above. If they came first, the group-wide calls would overwrite
    // them.
    for (const auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        palette.setColor(QPalette::Disabled, role, disabledText);
    palette.setColor(
        QPalette::Disabled, QPalette::Highlight, dark ? QColor(70, 70, 78) : QColor(200, 200, 206));
    return palette;
}
