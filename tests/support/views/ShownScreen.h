// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// One screen of a screen suite: a fixture and a harness on its view
// environment, showing views in the current global row's appearance (see
// ScreenAppearance and ScreenSuite), with the checks every suite reads the
// screen with.

#include "ScreenAppearance.h"
#include "ViewHarness.h"

#include <QDebug>
#include <QString>
#include <QStringList>

#include <utility>

template <typename Fixture> struct ShownScreen
{
    // `module`: the folder of the views the harness shows; `args`: the
    // fixture's.
    template <typename... Args>
    explicit ShownScreen(const QString &module, Args &&...args)
        : fixture(std::forward<Args>(args)...)
        , harness(fixture.environment, module)
    {
        ScreenAppearance::apply(harness);
    }

    // Advances virtual time, then lets the views follow in real time.
    void run(double seconds, int settleMs = 80)
    {
        fixture.run(seconds);
        harness.settle(settleMs);
    }

    // Every one of `texts` is on screen (the first missing one is logged
    // with what is shown instead).
    bool shows(const QStringList &texts) const
    {
        const QStringList shown = harness.visibleTexts();
        for (const QString &text : texts) {
            if (!shown.contains(text)) {
                qWarning().noquote() << "missing" << text << "among" << shown;
                return false;
            }
        }
        return true;
    }

    bool hides(const QString &text) const { return !harness.visibleTexts().contains(text); }

    Fixture fixture;
    ViewHarness harness;
};
