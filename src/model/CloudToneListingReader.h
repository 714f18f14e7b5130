// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"

#include <QByteArrayView>
#include <QList>

#include <optional>

// Reads a listing (one JSON array of tones), or the details of one tone (one
// tone object), straight from its bytes into tones, without building a JSON
// document: a page of tones decodes in a fraction of the time the general
// decoder takes, and a "preset_data" too long to be a tone is passed over
// without ever being held (CloudTone::takePresetData).  It reads the listings the
// content service sends every day and declines everything else: a listing it
// reads decodes to the same tones through CloudTone::fromJson; for any other
// (a failure, or JSON it leaves to the general reader, see JsonPullReader) it
// returns nothing, and the caller decodes the same bytes the general way,
// which words the error.
namespace CloudToneListingReader {

std::optional<QList<CloudTone>> read(QByteArrayView json);
std::optional<CloudTone> readOne(QByteArrayView json);

} // namespace CloudToneListingReader
