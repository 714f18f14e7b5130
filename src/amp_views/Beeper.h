// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The system's alert sound, behind a seam so tests can hear it.  The
// environment holds one; the default rings the platform's bell, which is
// silent where the display server has none.
class Beeper
{
public:
    virtual ~Beeper();
    virtual void beep();
};
