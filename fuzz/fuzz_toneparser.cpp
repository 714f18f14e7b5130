// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// fuzz-libs: ampwright_protocol
//
// Reads arbitrary bytes as a tone body on both parse orders and with the
// compact scan from every early position, and strictly for every field it
// carries.  Checks what every reading path promises: printable names and
// identifiers, parameter values that are finite and within range, seven
// slots from the compact scan, and a strict reading whose fields are those of
// one layout.
#include "EffectInfo.h"
#include "ZozavToneParser.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition)
        std::abort();
}

bool printable(const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() > 0x7E)
            return false;
    }
    return true;
}

void check(const ZozavParsedTone &tone)
{
    if (!tone.succeeded())
        return;
    require(printable(tone.name));
    for (const AmpToneModel::EffectSlot &slot : *tone.effectSlots) {
        require(!slot.dspId.isEmpty());
        require(slot.dspId.startsWith(QLatin1String("_missing.")) || printable(slot.dspId));
        if (slot.wireDspId)
            require(printable(*slot.wireDspId) && *slot.wireDspId != slot.dspId);
        for (qsizetype i = 0; i < slot.params.size(); ++i) {
            const float value = slot.params.at(i);
            require(std::isfinite(value) && value >= 0.0f
                && value <= ZozavToneParser::parameterLimit(slot.dspId, int(i)));
        }
    }
}

void checkBody(const QByteArray &bytes)
{
    const std::optional<ZozavToneBody> body = ZozavToneBody::read(bytes);
    if (!body)
        return;
    // The full layout carries every field, the short one none of these.
    const bool full = body->version.has_value();
    require(body->description.has_value() == full && body->icon.has_value() == full
        && body->bpm.has_value() == full && body->levels.has_value() == full);
    require(full ? body->levels->size() <= 2 : body->effects.size() == 7);
    for (const ZozavToneBody::Effect &effect : body->effects)
        require(effect.entries.size() <= 0x6F);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    check(ZozavToneParser::parseZozav2(body));
    check(ZozavToneParser::parseWithFallbacks(body));
    checkBody(body);
    for (qsizetype start = 0; start <= std::min<qsizetype>(body.size(), 4); ++start) {
        const ZozavParsedTone scanned = ZozavToneParser::compactScan(QString(), body, start);
        check(scanned);
        if (scanned.succeeded())
            require(scanned.effectSlots->size() == 7);
    }
    return 0;
}
