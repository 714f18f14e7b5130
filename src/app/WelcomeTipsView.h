// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QList>
#include <QString>
#include <QVariantList>

// The sheet that greets a new user once: a thank-you, a notice and four
// tips on using the amp with Ampwright, closed by "Get Started".  The main
// window presents it and records that it was seen whenever it closes; the
// sheet neither reads nor writes that flag.
class WelcomeTipsView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(WelcomeTipsModel)
    // One map per tip: "id", "icon" (a symbol), "title", "detail".
    Q_PROPERTY(QVariantList tips READ tipsVariant CONSTANT)

public:
    struct Tip
    {
        int id = 0;
        QString icon;
        QString title;
        QString detail;
    };

    explicit WelcomeTipsView(QObject *parent = nullptr);

    // Built on each call, so that they follow the installed translation.
    static QList<Tip> tips();
    static QVariantList tipsVariant();

    // "Get Started".
    Q_INVOKABLE void dismiss() { emit dismissRequested(); }

signals:
    void dismissRequested();
};
