// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QUrl>

// Hands an address to the desktop (a folder opens in the file manager, a
// mail address in the mail program), behind a seam so that tests never
// launch a program.
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;
    // False when the desktop refused it.
    virtual bool open(const QUrl &url) = 0;
};
