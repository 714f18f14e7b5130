// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// The proof key of one sign-in attempt (OAuth 2 PKCE with S256) plus the
// opaque state value sent with it.  A challenge serves one attempt only.
struct PKCEChallenge
{
    QString verifier; // base64url of 32 random bytes: 43 characters
    QString challenge; // base64url of SHA-256 over the verifier's text: 43 characters
    QString method; // always "S256"
    QString state; // lowercase hex of 16 random bytes: 32 characters

    // A fresh challenge; random bytes come from the system's secure generator.
    static PKCEChallenge generate();

    // The S256 challenge of a verifier text.
    static QString challengeFor(const QString &verifier);
    // RFC 4648 section 5 encoding without padding.
    static QString base64Url(const QByteArray &bytes);
    // Two lowercase hexadecimal digits per byte, no separator.
    static QString hexBytes(const QByteArray &bytes);
};
