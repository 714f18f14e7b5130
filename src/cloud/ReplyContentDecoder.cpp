// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ReplyContentDecoder.h"

#include <algorithm>
#include <limits>
#include <zlib.h>

namespace {

// What the body grows by at a time while inflating: the most it holds past
// its limit.
constexpr qsizetype pieceBytes = 64 * 1024;

enum class Encoding { None, Zlib, Unknown };

Encoding encodingOf(QByteArrayView header)
{
    const QByteArray name = header.trimmed().toByteArray().toLower();
    if (name.isEmpty() || name == "identity")
        return Encoding::None;
    if (name == "gzip" || name == "x-gzip" || name == "deflate")
        return Encoding::Zlib;
    return Encoding::Unknown;
}

} // namespace

struct ReplyContentDecoder::Inflater
{
    Inflater()
    {
        // 32 on top of the window: gzip or zlib framing, as the header says
        // (servers send either for "deflate").
        ready = inflateInit2(&stream, MAX_WBITS + 32) == Z_OK;
    }
    ~Inflater()
    {
        if (ready)
            inflateEnd(&stream);
    }
    Inflater(const Inflater &) = delete;
    Inflater &operator=(const Inflater &) = delete;

    z_stream stream {};
    bool ready = false;
    // The last stream reached its end and nothing has followed it yet.
    bool ended = false;
};

ReplyContentDecoder::ReplyContentDecoder(QByteArrayView contentEncoding)
{
    switch (encodingOf(contentEncoding)) {
    case Encoding::None:
        break;
    case Encoding::Zlib:
        m_inflater = std::make_unique<Inflater>();
        if (!m_inflater->ready)
            m_failed = Outcome::Unreadable;
        break;
    case Encoding::Unknown:
        m_failed = Outcome::Unreadable;
        break;
    }
}

ReplyContentDecoder::~ReplyContentDecoder() = default;

bool ReplyContentDecoder::isComplete() const
{
    return m_failed == Outcome::Decoded && (!m_inflater || m_inflater->ended);
}

ReplyContentDecoder::Outcome ReplyContentDecoder::decode(
    QByteArrayView encoded, QByteArray &body, qint64 limit)
{
    if (m_failed != Outcome::Decoded)
        return m_failed;
    if (!m_inflater) {
        body.append(encoded.first(std::clamp<qint64>(limit + 1 - body.size(), 0, encoded.size())));
        if (body.size() > limit)
            m_failed = Outcome::TooLarge;
        return m_failed;
    }

    z_stream &stream = m_inflater->stream;
    while (!encoded.isEmpty()) {
        // zlib counts in 32 bits.
        const qsizetype slice = std::min<qsizetype>(encoded.size(), std::numeric_limits<uInt>::max());
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(encoded.data()));
        stream.avail_in = uInt(slice);
        // Until the input is used up and the last piece of room was not all
        // needed (zlib may hold output back for want of room).
        bool filled = true;
        while (stream.avail_in > 0 || filled) {
            if (m_inflater->ended) {
                if (stream.avail_in == 0)
                    break;
                // Another stream follows the one that ended.
                if (inflateReset(&stream) != Z_OK)
                    return m_failed = Outcome::Unreadable;
                m_inflater->ended = false;
            }
            const qsizetype before = body.size();
            const qsizetype room = std::min<qint64>(pieceBytes, limit + 1 - before);
            body.resize(before + room);
            stream.next_out = reinterpret_cast<Bytef *>(body.data() + before);
            stream.avail_out = uInt(room);
            const uInt inputBefore = stream.avail_in;
            const int status = inflate(&stream, Z_NO_FLUSH);
            filled = stream.avail_out == 0;
            body.resize(body.size() - stream.avail_out);
            if (body.size() > limit)
                return m_failed = Outcome::TooLarge;
            if (status == Z_STREAM_END) {
                m_inflater->ended = true;
            } else if (status == Z_BUF_ERROR) {
                // No progress was possible: everything given is used up.
                if (stream.avail_in == inputBefore && !filled)
                    break;
            } else if (status != Z_OK) {
                return m_failed = Outcome::Unreadable;
            }
        }
        encoded = encoded.sliced(slice);
    }
    return m_failed;
}
