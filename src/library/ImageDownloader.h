// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ArtworkAddressRule.h"
#include "CancellationToken.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QUrl>

#include <optional>

class Clock;
class QNetworkAccessManager;

// Fetches the bytes of one picture for the artwork caches.  Only an address
// the rule permits is asked for; a redirect is followed (up to five) only
// where the rule permits it.  A download counts only with a 2xx status, and
// is given up past 10 MiB of body or 30 s on the clock.
namespace ImageDownloader {

inline constexpr qint64 maximumBytes = 10 * 1024 * 1024;
inline constexpr double timeoutSeconds = 30;
inline constexpr int maximumRedirects = 5;

// The body, or nothing when the download failed, was refused, was too large,
// timed out (after `timeout` seconds, which a caller that kept the picture
// waiting before the download may shorten) or was cancelled.  Never throws.
// `clock` must outlive the call; the network manager may go away (the
// download then fails).  A download cancelled or left by its network ends on
// a later turn of the event loop (or at PostedWorkDrain::drain()), never
// inside the call that cancelled.
QCoro::Task<std::optional<QByteArray>> fetch(QPointer<QNetworkAccessManager> network, Clock *clock, QUrl url,
    ArtworkAddressRule rule, CancellationToken cancel = {}, double timeout = timeoutSeconds);

} // namespace ImageDownloader
