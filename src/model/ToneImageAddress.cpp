// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneImageAddress.h"

#include "CloudTone.h"
#include "LoopbackHost.h"

namespace ToneImageAddress {

std::optional<QUrl> normalized(const QString &address)
{
    const QString text = address.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    // A text that parses but has no host, such as a relative path, is refused here.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    // QUrl keeps the scheme in lower case.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http") {
        if (!LoopbackHost::matches(url.host()))
            url.setScheme(QStringLiteral("https"));
    } else if (scheme != u"https") {
        return std::nullopt;
    }
    // Checked again after the scheme change, so what is returned is valid.
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QUrl> ofTone(const CloudTone &tone)
{
    const QString *text = addressText(tone);
    if (!text)
        return std::nullopt;
    return normalized(*text);
}

const QString *addressText(const CloudTone &tone)
{
    // An image address of only white space counts as absent. The thumbnail text is returned even
    // when blank, and normalized then refuses it.
    if (tone.imageUrl && !tone.imageUrl->trimmed().isEmpty())
        return &*tone.imageUrl;
    if (tone.thumbUrl)
        return &*tone.thumbUrl;
    return nullptr;
}

QString key(const QUrl &url)
{
    // FullyEncoded gives a single canonical text per parsed address.
    return url.toString(QUrl::FullyEncoded);
}

} // namespace ToneImageAddress
