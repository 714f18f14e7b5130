// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>

// A forward reader over the bytes of one JSON document, for decoders that
// read the documents they meet every day straight into records, without
// building a QJsonDocument first.
//
// It takes on a strict part of JSON only and declines everything else: every
// call returns false at anything outside that part, and the reader is then
// spent.  What it accepts, QJsonDocument reads to the same values, so a
// decoder that meets a refusal hands the same bytes to the general path,
// which reads what is left of JSON and words the errors.  Declined:
// - any grammar error, a document nested deeper than maximumDepth;
// - text that is not valid UTF-8, a code point that is a noncharacter, the
//   escape \u0000 and any \u surrogate not in a valid pair;
// - keys with escapes (a key is handed over as its raw bytes);
// - exponents, numbers of more than 20 characters, a negative zero, and
//   whole numbers read as such beyond 15 digits or with a fraction.
class JsonPullReader
{
public:
    static constexpr int maximumDepth = 64;

    explicit JsonPullReader(QByteArrayView bytes)
        : m_at(bytes.data())
        , m_end(bytes.data() + bytes.size())
    {
    }

    // Opens the array or object that comes next.
    bool beginArray();
    bool beginObject();

    // Steps to the next element of the innermost open array: `has` is false
    // (and the array closed) at its ']'.
    bool nextElement(bool &has);
    // Reads the next member's key of the innermost open object and the ':'
    // after it: `has` is false (and the object closed) at its '}'.
    bool nextKey(QByteArrayView &key, bool &has);

    // Takes a null when one comes next; false otherwise, reading nothing.
    bool takeNull();

    // The value that comes next, of the type asked for.
    bool readString(QString &out);
    // As readString(out), but a string of more than `maximumBytes` bytes as
    // written (between its quotes) is checked and passed over, never decoded:
    // `out` keeps its value and `tooLong` is set.
    bool readString(QString &out, qsizetype maximumBytes, bool &tooLong);
    bool readBool(bool &out);
    // -?(0|[1-9][0-9]{0,14}), not followed by a fraction or an exponent:
    // always within 2^53 in magnitude.
    bool readWholeNumber(qint64 &out);

    // Passes over the value that comes next, checking it all the same.
    bool skipValue();

    // True when only white space is left.
    bool atEnd();

private:
    void skipSpace();
    bool open(char bracket);
    // Steps past the ',' before the next entry of the innermost open
    // container, or past its `close` (`has` false then).
    bool step(char close, bool &has);
    // The closing quote of the string at the reader's position, or null when
    // there is none or the string holds a control character; `plain` when
    // it is ASCII without escapes, `escaped` when it has any.
    const char *stringEnd(bool &plain, bool &escaped) const;
    // Scans a string at the reader's position; writes it to `out` unless
    // null or longer than `maximumBytes` as written (`tooLong` then).
    bool scanString(QString *out, qsizetype maximumBytes = -1, bool *tooLong = nullptr);
    bool scanKey(QByteArrayView &key);
    bool skipNumber();
    bool takeLiteral(const char *word, qsizetype length);

    const char *m_at;
    const char *m_end;
    int m_depth = 0;
    // Whether the container open at each depth has had no element yet.
    std::array<bool, maximumDepth + 1> m_first {};
};
