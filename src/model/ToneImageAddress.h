// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QUrl>

#include <optional>

struct CloudTone;

// The one rule for where tone artwork may come from.  The page warm-up, the
// browser's image loader, the store's artwork keys and CloudTone::toneImage
// all go through it, so a picture is fetched, cached and looked up under one
// address.
namespace ToneImageAddress {

// The address to fetch an image from: parsed strictly (surrounding white
// space ignored); only http and https with a host, the scheme in any letter
// case; http becomes https except for a host of this machine (LoopbackHost),
// where plain http is kept.  Nothing for an empty text, a text that does not
// parse, or any other scheme (file:, data:, qrc:, ...).
std::optional<QUrl> normalized(const QString &address);

// The tone's artwork address: "image_url", or "thumb_url" when the image
// address is absent or empty, normalised as above.  A non-empty image address
// that is refused does not fall back to the thumbnail.
std::optional<QUrl> ofTone(const CloudTone &tone);

// The text ofTone normalises (the tone's "image_url" or "thumb_url" as
// chosen above), or null when the tone has neither.
const QString *addressText(const CloudTone &tone);

// The text under which an image address is keyed (page image maps, cache
// file names): the fully encoded address.
QString key(const QUrl &url);

} // namespace ToneImageAddress
