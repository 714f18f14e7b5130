// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Every service a view environment holds, for tests: the tone services of
// the rig (the given ones or its own) and desktop seams that record what
// they were asked.  A view test builds any graph it likes this way, with no
// switch in the application's code.

#include "Beeper.h"
#include "LoginItem.h"
#include "ManualClock.h"
#include "ToneServicesRig.h"
#include "UrlOpener.h"
#include "ViewEnvironment.h"

#include <QList>
#include <QSettings>
#include <QUrl>

// Answers as told and keeps every request.
struct RecordingLoginItem final : LoginItem
{
    bool enabled = false;
    bool fails = false;
    QList<bool> requests;

    bool isEnabled() const override { return enabled; }
    bool setEnabled(bool on) override
    {
        requests.append(on);
        if (fails)
            return false;
        enabled = on;
        return true;
    }
};

// Opens nothing; keeps every address.
struct RecordingUrlOpener final : UrlOpener
{
    QList<QUrl> opened;
    bool open(const QUrl &url) override
    {
        opened.append(url);
        return true;
    }
};

// Counts the beeps instead of ringing.
struct CountingBeeper final : Beeper
{
    int beeps = 0;
    void beep() override { ++beeps; }
};

// The rig of tone services with the desktop seams a view environment also
// holds.
class ViewServicesRig : public ToneServicesRig
{
public:
    using Given = ToneServicesGiven;

    ViewServicesRig(ManualClock &clock, QSettings &settings, const Given &given = {})
        : ToneServicesRig(clock, settings, given)
    {
    }

    ViewServices services(ZozavBLEManager &ble, Clock &clock, ObservableSettings &settings)
    {
        return ViewServices { ble, clock, settings, account(),
            m_given.recentTones ? *m_given.recentTones : recentTones, savedTones(), tonesStore(),
            pageLoader(), m_given.imageWarmup ? *m_given.imageWarmup : *warmup,
            m_given.imageCache ? *m_given.imageCache : *images, loginItem, urlOpener, beeper };
    }

    RecordingLoginItem loginItem;
    RecordingUrlOpener urlOpener;
    CountingBeeper beeper;
};
