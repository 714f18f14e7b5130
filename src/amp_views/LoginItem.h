// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Starting the application when the user logs in, behind a seam so that
// tests never touch the real session.  Each call answers at once.
class LoginItem
{
public:
    virtual ~LoginItem() = default;
    // The application starts at login.
    virtual bool isEnabled() const = 0;
    // Registers (true) or unregisters; false when that failed.
    virtual bool setEnabled(bool enabled) = 0;
};
