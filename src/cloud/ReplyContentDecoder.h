// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

// Undoes the content encoding of a reply body as its bytes arrive: gzip and
// deflate (either framing; streams one after another, as gzip allows), or
// none.  It decodes no further than a limit, so a small body that inflates
// to gigabytes costs the limit and a piece, never more.  An encoding it
// does not read, or a broken stream, makes the body unreadable.
class ReplyContentDecoder
{
public:
    enum class Outcome {
        Decoded, // all of the given bytes, within the limit
        TooLarge, // the body ran past the limit; stopped there
        Unreadable, // not an encoding it reads, or a broken stream
    };

    // The encodings it reads, for a request's "Accept-Encoding".
    static constexpr char acceptedEncodings[] = "gzip, deflate";

    // For a reply whose "Content-Encoding" is `contentEncoding` (empty or
    // "identity": none).
    explicit ReplyContentDecoder(QByteArrayView contentEncoding);
    ~ReplyContentDecoder();
    ReplyContentDecoder(const ReplyContentDecoder &) = delete;
    ReplyContentDecoder &operator=(const ReplyContentDecoder &) = delete;

    // What one call did: its outcome, and how much of the bytes it used.
    struct Step
    {
        Outcome outcome = Outcome::Decoded;
        qsizetype used = 0;
    };

    // Appends what `encoded`, the next bytes of the reply, decodes to onto
    // `body`, stopping as soon as `body` holds more than `limit` bytes.
    // Once TooLarge or Unreadable, it decodes nothing more.
    Outcome decode(QByteArrayView encoded, QByteArray &body, qint64 limit);
    // The same, stopping too once `body` has grown by `most` bytes or more:
    // the bytes not used yet are for the next call.  A bomb need not be
    // inflated to its limit in one go.
    Step decodeSome(QByteArrayView encoded, QByteArray &body, qint64 limit, qint64 most);
    // The bytes so far end where their encoding says the body ends (with no
    // encoding, always).
    bool isComplete() const;
    // A call stopped by `most` may have left decoded bytes behind, which the
    // next call gives even without bytes of its own.
    bool holdsOutput() const;

private:
    struct Inflater;
    std::unique_ptr<Inflater> m_inflater; // none without an encoding
    Outcome m_failed = Outcome::Decoded;
};
