// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "PKCEChallenge.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>
#include <cstring>

namespace {

// `count` bytes from the system's secure generator.  The buffer starts
// zeroed so that it never holds anything but the generator's output.
QByteArray secureRandomBytes(qsizetype count)
{
    std::array<quint32, 8> words {};
    QByteArray bytes(count, '\0');
    Q_ASSERT(count <= qsizetype(sizeof(words)));
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    std::memcpy(bytes.data(), words.data(), size_t(count));
    return bytes;
}

} // namespace

PKCEChallenge PKCEChallenge::generate()
{
    PKCEChallenge result;
    result.verifier = base64Url(secureRandomBytes(32));
    result.challenge = challengeFor(result.verifier);
    result.method = QStringLiteral("S256");
    result.state = hexBytes(secureRandomBytes(16));
    return result;
}

QString PKCEChallenge::challengeFor(const QString &verifier)
{
    // The digest is taken over the verifier's text, not over its random bytes.
    return base64Url(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QString PKCEChallenge::base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString PKCEChallenge::hexBytes(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}
