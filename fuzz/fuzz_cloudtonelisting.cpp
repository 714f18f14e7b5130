// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// fuzz-libs: ampwright_model
//
// Reads arbitrary bytes as a listing of tones, and as one tone, straight from
// the bytes and through the JSON document.  Whatever the direct reader
// accepts, the general decoder must accept too and read to the same tones,
// field by field.
#include "../tests/support/CloudToneFields.h"
#include "CloudToneListingReader.h"
#include "JsonObjectReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray json(reinterpret_cast<const char *>(data), qsizetype(size));
    if (const std::optional<CloudTone> one = CloudToneListingReader::readOne(json)) {
        const Result<CloudTone> general = decodeJson<CloudTone>(json);
        if (!general || !firstDifference(*one, *general).isEmpty())
            std::abort();
        return 0;
    }
    const std::optional<QList<CloudTone>> direct = CloudToneListingReader::read(json);
    if (!direct)
        return 0;
    const Result<QList<CloudTone>> general = decodeJsonList<CloudTone>(json);
    if (!general || !firstDifference(*direct, *general).isEmpty())
        std::abort();
    return 0;
}
