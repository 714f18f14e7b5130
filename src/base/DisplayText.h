// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

// Text from outside (tone, creator and account names from the web services
// or saved from them) as the views show it.  The stored text is never
// changed; only what a view-model hands its view goes through here.
class DisplayText
{
public:
    // The text, isolated from its neighbours when it holds a directional
    // embedding, override or isolate (U+202A to U+202E, U+2066 to U+2069):
    // each line of it between U+2068 (first strong isolate) and U+2069 (pop
    // directional isolate), with every isolate it opens closed and every
    // closing one it has no opening for dropped, so nothing in it can
    // reorder the text shown around it.  Any other text comes back as it is.
    static QString isolated(const QString &text);
};
