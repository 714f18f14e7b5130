// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonPullReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// Reads JSON text in place, one token at a time, under the caller's control. beginArray or
// beginObject opens a container, nextElement or nextKey steps through it, and the read, take and
// skip calls each consume one value. The cursor m_at only moves forward. m_depth counts open
// containers, and m_first records for each level whether the next member still comes without a
// comma. Strings are found by a fast scan for their closing quote, and are decoded with strict
// UTF-8 and escape checks only when they hold an escape or a byte beyond ASCII.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The four hex digits at `at` (checked to lie before `end`), or -1.
int hexQuad(const char *at, const char *end)
{
    if (end - at < 4)
        return -1;
    int value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = hexValue(at[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

constexpr quint64 everyByte(uchar value)
{
    // ~0 / 255 is 0x0101010101010101, so multiplying copies value into all eight bytes:
    // everyByte('"') is 0x2222222222222222.
    return ~quint64(0) / 255 * value;
}

// Whether any of the eight bytes in `word` is one a plain run of text ends
// at: a quote, a backslash, a control character or a byte beyond ASCII (the
// usual tests for a zero byte, a byte below a bound and a high bit).
bool endsPlainRun(quint64 word)
{
    // hasZero sets the high bit of any byte that is zero. XOR with a repeated quote or backslash
    // first turns a matching byte into zero. A byte with its own high bit set is caught by the
    // last term.
    const auto hasZero = [](quint64 w) { return (w - everyByte(1)) & ~w & everyByte(0x80); };
    const quint64 below = (word - everyByte(0x20)) & ~word & everyByte(0x80);
    return (hasZero(word ^ everyByte('"')) | hasZero(word ^ everyByte('\\')) | below
               | (word & everyByte(0x80)))
        != 0;
}

constexpr std::array<bool, 256> endsRun = [] {
    std::array<bool, 256> table {};
    for (int c = 0; c < 256; ++c)
        table[std::size_t(c)] = c == '"' || c == '\\' || c < 0x20 || c >= 0x80;
    return table;
}();

// The first byte from `at` on that ends a plain run, or `end`.
inline const char *plainRunEnd(const char *at, const char *end)
{
    while (end - at >= 8) {
        quint64 word;
        // memcpy reads eight bytes without an aligned load. A word that holds a stopping byte
        // breaks out, and the byte loop below finds which byte it was.
        std::memcpy(&word, at, 8);
        if (endsPlainRun(word))
            break;
        at += 8;
    }
    while (at < end && !endsRun[uchar(*at)])
        ++at;
    return at;
}

bool isNonCharacter(char32_t codePoint)
{
    // Noncharacters are U+FDD0 to U+FDEF and any code point ending in FFFE or FFFF, such as
    // U+1FFFF or U+10FFFE.
    return (codePoint >= 0xFDD0 && codePoint <= 0xFDEF) || (codePoint & 0xFFFE) == 0xFFFE;
}

// Decodes one UTF-8 sequence whose lead byte is at `at` (0x80 or above) and
// moves past it; refuses overlong forms, surrogates, code points beyond
// U+10FFFF and noncharacters.
bool decodeUtf8(const char *&at, const char *end, char32_t &codePoint)
{
    const auto byte = [](const char *p) { return uchar(*p); };
    const uchar lead = byte(at);
    int length = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    // Leads 0xC0 and 0xC1 could only start overlong forms, and leads of 0xF5 or above would pass
    // U+10FFFF; both fall to the final branch and are refused.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0; // overlong below
        else if (lead == 0xED)
            high = 0x9F; // surrogates above
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90; // overlong below
        else if (lead == 0xF4)
            high = 0x8F; // beyond U+10FFFF above
    } else {
        return false;
    }
    if (end - at < length)
        return false;
    for (int i = 1; i < length; ++i) {
        const uchar next = byte(at + i);
        // Only the second byte uses the narrowed range; later bytes take 0x80 to 0xBF. Example: C3
        // A9 starts at 3, then (3 << 6) | 0x29 gives U+00E9.
        if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF))
            return false;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    at += length;
    return !isNonCharacter(codePoint);
}

void appendUtf16(char16_t *&out, char32_t codePoint)
{
    if (codePoint < 0x10000) {
        *out++ = char16_t(codePoint);
        return;
    }
    // Above U+FFFF a code point becomes a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
    // gives 0xD83D and then 0xDE00.
    codePoint -= 0x10000;
    *out++ = char16_t(0xD800 + (codePoint >> 10));
    *out++ = char16_t(0xDC00 + (codePoint & 0x3FF));
}

// Decodes the body of a string (between its quotes) that has escapes or
// bytes beyond ASCII into `out` (unless null).  Every escape is complete
// within the body: the scan that found its end stepped over each '\' and
// the byte after it.
bool decodeString(const char *at, const char *end, QString *out)
{
    // Sized to the body's byte count, then cut to what was written. An escape of 2 or 6 bytes
    // yields one unit, and four UTF-8 bytes or a 12-byte escaped pair yield two, so the space
    // never runs short.
    QString text;
    char16_t *written = nullptr;
    if (out) {
        // One UTF-16 unit never takes fewer bytes than it holds.
        text = QString(qsizetype(end - at), Qt::Uninitialized);
        written = reinterpret_cast<char16_t *>(text.data());
    }
    char16_t *const begin = written;
    while (at < end) {
        // Within the body a plain run ends only at a backslash or a byte
        // beyond ASCII (the scan refused quotes and control characters).
        const char *const run = at;
        at = plainRunEnd(at, end);
        if (written) {
            for (const char *p = run; p < at; ++p)
                *written++ = char16_t(uchar(*p));
        }
        if (at == end)
            break;
        const uchar c = uchar(*at);
        char32_t codePoint = 0;
        if (c >= 0x80) {
            if (!decodeUtf8(at, end, codePoint))
                return false;
        } else {
            const char kind = at[1];
            at += 2;
            switch (kind) {
            case '"':
            case '\\':
            case '/':
                codePoint = char32_t(kind);
                break;
            case 'b':
                codePoint = '\b';
                break;
            case 'f':
                codePoint = '\f';
                break;
            case 'n':
                codePoint = '\n';
                break;
            case 'r':
                codePoint = '\r';
                break;
            case 't':
                codePoint = '\t';
                break;
            case 'u': {
                const int unit = hexQuad(at, end);
                if (unit <= 0 || (unit >= 0xDC00 && unit <= 0xDFFF))
                    return false;
                at += 4;
                codePoint = char32_t(unit);
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    if (end - at < 6 || at[0] != '\\' || at[1] != 'u')
                        return false;
                    const int second = hexQuad(at + 2, end);
                    if (second < 0xDC00 || second > 0xDFFF)
                        return false;
                    at += 6;
                    codePoint = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(second) - 0xDC00);
                }
                if (isNonCharacter(codePoint))
                    return false;
                break;
            }
            default:
                return false;
            }
        }
        if (written)
            appendUtf16(written, codePoint);
    }
    if (out) {
        text.truncate(written - begin);
        *out = std::move(text);
    }
    return true;
}

} // namespace

void JsonPullReader::skipSpace()
{
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

bool JsonPullReader::open(char bracket)
{
    skipSpace();
    // Refusing at maximumDepth keeps m_depth, and with it the recursion of skipValue, at most
    // maximumDepth. The new level starts with m_first true, so its first member needs no comma.
    if (m_at == m_end || *m_at != bracket || m_depth == maximumDepth)
        return false;
    ++m_at;
    m_first[++m_depth] = true;
    return true;
}

bool JsonPullReader::beginArray()
{
    return open('[');
}

bool JsonPullReader::beginObject()
{
    return open('{');
}

// Shared by arrays and objects. A closing bracket ends the level and reports has = false;
// otherwise a comma is required before every member except the first. Example: in [1 2] the second
// step finds '2' where a comma is due and fails.
bool JsonPullReader::step(char close, bool &has)
{
    if (m_depth == 0)
        return false;
    skipSpace();
    if (m_at == m_end)
        return false;
    if (*m_at == close) {
        ++m_at;
        --m_depth;
        has = false;
        return true;
    }
    if (!m_first[m_depth]) {
        if (*m_at != ',')
            return false;
        ++m_at;
        skipSpace();
    }
    m_first[m_depth] = false;
    has = true;
    return true;
}

bool JsonPullReader::nextElement(bool &has)
{
    return step(']', has);
}

bool JsonPullReader::nextKey(QByteArrayView &key, bool &has)
{
    if (!step('}', has))
        return false;
    if (!has)
        return true;
    // key is the raw body of the key, a view into the text being read rather than a copy. A colon
    // must follow it.
    if (!scanKey(key))
        return false;
    skipSpace();
    if (m_at == m_end || *m_at != ':')
        return false;
    ++m_at;
    return true;
}

bool JsonPullReader::takeNull()
{
    skipSpace();
    return takeLiteral("null", 4);
}

bool JsonPullReader::takeLiteral(const char *word, qsizetype length)
{
    if (m_end - m_at < length || std::memcmp(m_at, word, size_t(length)) != 0)
        return false;
    m_at += length;
    return true;
}

bool JsonPullReader::readString(QString &out)
{
    skipSpace();
    return scanString(&out);
}

bool JsonPullReader::readString(QString &out, qsizetype maximumBytes, bool &tooLong)
{
    skipSpace();
    tooLong = false;
    return scanString(&out, maximumBytes, &tooLong);
}

bool JsonPullReader::readBool(bool &out)
{
    skipSpace();
    if (takeLiteral("true", 4)) {
        out = true;
        return true;
    }
    if (takeLiteral("false", 5)) {
        out = false;
        return true;
    }
    return false;
}

bool JsonPullReader::readWholeNumber(qint64 &out)
{
    skipSpace();
    const char *at = m_at;
    const bool negative = at < m_end && *at == '-';
    if (negative)
        ++at;
    if (at == m_end || !isDigit(*at))
        return false;
    qint64 value = 0;
    // A leading zero stands alone: 0 is read, 012 fails the digit check below, and -0 is refused
    // here.
    if (*at == '0') {
        if (negative)
            return false;
        ++at;
    } else {
        const char *const first = at;
        while (at < m_end && isDigit(*at)) {
            // At most 15 digits are read, so value stays below 10^15 and well under 2^53. A 16th
            // digit refuses the number before value could overflow.
            if (at - first == 15)
                return false;
            value = value * 10 + (*at - '0');
            ++at;
        }
    }
    // Fractions and exponents are refused even when the value is whole: 12.0 and 1e3 fail. For 12
    // followed by ',', the read gives 12 and stops at the comma.
    if (at < m_end && (isDigit(*at) || *at == '.' || *at == 'e' || *at == 'E'))
        return false;
    m_at = at;
    out = negative ? -value : value;
    return true;
}

bool JsonPullReader::skipNumber()
{
    const char *at = m_at;
    if (at < m_end && *at == '-')
        ++at;
    if (at == m_end || !isDigit(*at))
        return false;
    if (*at == '0') {
        ++at;
    } else {
        while (at < m_end && isDigit(*at))
            ++at;
    }
    if (at < m_end && *at == '.') {
        ++at;
        if (at == m_end || !isDigit(*at))
            return false;
        while (at < m_end && isDigit(*at))
            ++at;
    }
    // Exponents are refused here: 1.5 is skipped, but 1e5 is not.
    if (at < m_end && (isDigit(*at) || *at == 'e' || *at == 'E'))
        return false;
    // Left to the general reader: long numbers, and a negative zero.
    if (at - m_at > 20
        || (m_at[0] == '-' && std::all_of(m_at + 1, at, [](char c) { return c == '0' || c == '.'; })))
        return false;
    m_at = at;
    return true;
}

// The recursion is bounded by maximumDepth, since beginArray and beginObject refuse deeper
// nesting. Keys are checked by nextKey but not kept.
bool JsonPullReader::skipValue()
{
    skipSpace();
    if (m_at == m_end)
        return false;
    bool has = false;
    switch (*m_at) {
    case '"':
        return scanString(nullptr);
    case '[':
        if (!beginArray())
            return false;
        do {
            if (!nextElement(has) || (has && !skipValue()))
                return false;
        } while (has);
        return true;
    case '{': {
        if (!beginObject())
            return false;
        QByteArrayView key;
        do {
            if (!nextKey(key, has) || (has && !skipValue()))
                return false;
        } while (has);
        return true;
    }
    case 't':
        return takeLiteral("true", 4);
    case 'f':
        return takeLiteral("false", 5);
    case 'n':
        return takeLiteral("null", 4);
    default:
        return skipNumber();
    }
}

bool JsonPullReader::atEnd()
{
    skipSpace();
    return m_depth == 0 && m_at == m_end;
}

// Returns the closing quote of the string at m_at without moving the cursor. It returns null when
// there is no opening quote, a raw control character, a backslash as the last byte or no closing
// quote. plain stays true only when there are no escapes and no bytes beyond ASCII; escaped
// records whether any backslash was seen.
const char *JsonPullReader::stringEnd(bool &plain, bool &escaped) const
{
    if (m_at == m_end || *m_at != '"')
        return nullptr;
    const char *at = m_at + 1;
    plain = true;
    escaped = false;
    while (true) {
        at = plainRunEnd(at, m_end);
        if (at == m_end)
            return nullptr;
        const uchar c = uchar(*at);
        if (c == '"')
            return at;
        if (c < 0x20)
            return nullptr;
        plain = false;
        if (c == '\\') {
            if (m_end - at < 2)
                return nullptr;
            escaped = true;
            // Stepping over the byte after a backslash keeps an escaped quote from ending the
            // string.
            at += 2;
        } else {
            ++at;
        }
    }
}

bool JsonPullReader::scanString(QString *out, qsizetype maximumBytes, bool *tooLong)
{
    bool plain = false;
    bool escaped = false;
    const char *const end = stringEnd(plain, escaped);
    if (!end)
        return false;
    const char *const begin = m_at + 1;
    // The limit counts raw body bytes, with escapes counted as written. A longer string is still
    // scanned and validated and the cursor moves past it, but nothing is stored and tooLong is
    // set.
    if (out && maximumBytes >= 0 && end - begin > maximumBytes) {
        *tooLong = true;
        out = nullptr;
    }
    if (plain) {
        if (out)
            *out = QString::fromLatin1(begin, end - begin);
    } else if (!decodeString(begin, end, out)) {
        return false;
    }
    m_at = end + 1;
    return true;
}

bool JsonPullReader::scanKey(QByteArrayView &key)
{
    bool plain = false;
    bool escaped = false;
    const char *const end = stringEnd(plain, escaped);
    // Keys with escapes are refused outright. Keys with bytes beyond ASCII are validated but
    // handed back as raw UTF-8.
    if (!end || escaped)
        return false;
    const char *const begin = m_at + 1;
    if (!plain && !decodeString(begin, end, nullptr))
        return false;
    key = QByteArrayView(begin, end - begin);
    m_at = end + 1;
    return true;
}
