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
    // Its last output filled the room it had: it may hold more back.
    bool holding = false;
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
    return m_failed == Outcome::Decoded && (!m_inflater || (m_inflater->ended && !m_inflater->holding));
}

bool ReplyContentDecoder::holdsOutput() const
{
    return m_failed == Outcome::Decoded && m_inflater && m_inflater->holding;
}

ReplyContentDecoder::Outcome ReplyContentDecoder::decode(
    QByteArrayView encoded, QByteArray &body, qint64 limit)
{
    return decodeSome(encoded, body, limit, std::numeric_limits<qint64>::max()).outcome;
}

ReplyContentDecoder::Step ReplyContentDecoder::decodeSome(
    QByteArrayView encoded, QByteArray &body, qint64 limit, qint64 most)
{
    if (m_failed != Outcome::Decoded)
        return { m_failed, 0 };
    const qsizetype start = body.size();
    // Body bytes still allowed this call: past the limit by one at most.
    const auto room = [&] { return std::min<qint64>(limit + 1 - body.size(), most - (body.size() - start)); };
    if (!m_inflater) {
        const qsizetype used = qsizetype(std::clamp<qint64>(room(), 0, encoded.size()));
        body.append(encoded.first(used));
        if (body.size() > limit)
            m_failed = Outcome::TooLarge;
        return { m_failed, used };
    }

    z_stream &stream = m_inflater->stream;
    qsizetype used = 0;
    // One piece of room at a time, until the bytes are used up and zlib
    // holds no output back for want of room, or the room of this call is.
    while ((used < encoded.size() || m_inflater->holding) && room() > 0) {
        if (m_inflater->ended) {
            if (used == encoded.size())
                break;
            // Another stream follows the one that ended.
            if (inflateReset(&stream) != Z_OK)
                return { m_failed = Outcome::Unreadable, used };
            m_inflater->ended = false;
        }
        // zlib counts in 32 bits.
        const QByteArrayView rest = encoded.sliced(used);
        const uInt given = uInt(std::min<qsizetype>(rest.size(), std::numeric_limits<uInt>::max()));
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(rest.data()));
        stream.avail_in = given;
        const qsizetype before = body.size();
        body.resize(before + qsizetype(std::min<qint64>(pieceBytes, room())));
        stream.next_out = reinterpret_cast<Bytef *>(body.data() + before);
        stream.avail_out = uInt(body.size() - before);
        const int status = inflate(&stream, Z_NO_FLUSH);
        used += qsizetype(given - stream.avail_in);
        m_inflater->holding = stream.avail_out == 0;
        const bool progressed
            = stream.avail_in != given || body.size() - before != qsizetype(stream.avail_out);
        body.resize(body.size() - stream.avail_out);
        if (body.size() > limit)
            return { m_failed = Outcome::TooLarge, used };
        if (status == Z_STREAM_END) {
            m_inflater->ended = true;
            m_inflater->holding = false;
        } else if (status == Z_BUF_ERROR) {
            // Nothing could be done with what was given.
            if (!progressed)
                break;
        } else if (status != Z_OK) {
            return { m_failed = Outcome::Unreadable, used };
        }
    }
    return { m_failed, used };
}
