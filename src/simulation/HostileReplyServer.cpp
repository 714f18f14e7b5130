// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HostileReplyServer.h"

#include "LowDelayTcpServer.h"

#include <QTcpSocket>

#include <algorithm>
#include <zlib.h>

namespace {

// What the server keeps queued in a socket before it waits for the network:
// enough that the connection never runs dry.
constexpr qint64 queuedBytes = 1024 * 1024;
// The size of each write of an endless body. topUp keeps adding pieces while less than queuedBytes
// waits in the socket: with nothing queued it writes four (1 MiB), and with 900 KiB queued it
// writes one more (1156 KiB).
constexpr qint64 chunkBytes = 256 * 1024;

} // namespace

// Lives in the server's thread: the listener and its connections.
class HostileReplyServer::Worker final : public QObject
{
public:
    // Built in the caller's thread and moved to the server's thread afterwards. m_chunk is one
    // piece of spaces, written again and again for every endless body.
    Worker(Behaviour behaviour, QByteArray body, QByteArray contentType, QByteArray contentEncoding,
        std::shared_ptr<Stats> stats)
        : m_behaviour(behaviour)
        , m_body(std::move(body))
        , m_contentType(std::move(contentType))
        , m_contentEncoding(std::move(contentEncoding))
        , m_stats(std::move(stats))
        , m_chunk(chunkBytes, ' ')
    {
    }

    // Runs in the server's thread, called from the constructor, so the listener and every socket
    // it accepts belong to that thread. Port 0 lets the system choose a free port; a failed listen
    // answers 0, which becomes the server's port.
    quint16 listen()
    {
        m_server = new LowDelayTcpServer(this);
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        // One newConnection can stand for several accepted sockets, so the loop takes every
        // pending one.
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                serve(socket);
        });
        return m_server->serverPort();
    }

private:
    // Collects the request until the blank line that ends its head, and answers then; a request
    // body is never waited for. The buffer and the flag belong to this one socket and are shared
    // by copies of the lambda.
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        auto answered = std::make_shared<bool>(false);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request, answered] {
            *request += socket->readAll();
            // The flag makes each connection answer only once; bytes that come after the answer
            // are read but change nothing.
            if (*answered || !request->contains("\r\n\r\n"))
                return;
            *answered = true;
            // Atomic, because the test reads these counters from its own thread while this thread
            // writes them.
            m_stats->requests.fetch_add(1);
            answer(socket);
        });
        // A socket is freed in the server's thread once the client or the server has closed it.
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

    void answer(QTcpSocket *socket)
    {
        // Only Fixed announces a length. An endless reply has none and says Connection: close, so
        // its body ends only when the connection ends.
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + m_contentType + "\r\n";
        if (!m_contentEncoding.isEmpty())
            head += "Content-Encoding: " + m_contentEncoding + "\r\n";
        if (m_behaviour == Behaviour::Fixed)
            head += "Content-Length: " + QByteArray::number(m_body.size()) + "\r\n";
        head += "Connection: close\r\n\r\n";
        socket->write(head);
        // Counted as the operating system takes them, the head first.
        auto headLeft = std::make_shared<qint64>(head.size());
        // written counts bytes the operating system took, and the first head.size() of them belong
        // to the head. For example, with an 80-byte head and a first report of 16464, 80 go to the
        // head and 16384 to the body; every later report is body only. Endless refills the queue
        // on each report; Fixed closes once nothing is left queued.
        QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket, headLeft](qint64 written) {
            const qint64 head = qMin(*headLeft, written);
            *headLeft -= head;
            m_stats->bodyBytes.fetch_add(written - head);
            if (m_behaviour == Behaviour::Endless)
                topUp(socket);
            else if (socket->bytesToWrite() == 0)
                socket->disconnectFromHost();
        });
        // The client hung up before the end: a reset, or a close while we wrote.
        const auto hungUp = [this, socket] {
            // A hang-up can raise both errorOccurred and disconnected, and the property makes it
            // count once. A Fixed reply that has nothing left queued has ended normally, through
            // its own disconnectFromHost, so it is not counted.
            if (socket->property("hungUp").toBool()
                || (m_behaviour == Behaviour::Fixed && socket->bytesToWrite() == 0))
                return;
            socket->setProperty("hungUp", true);
            m_stats->hangUps.fetch_add(1);
        };
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, hungUp);
        QObject::connect(socket, &QAbstractSocket::disconnected, socket, hungUp);
        // An endless reply starts by filling the queue; a fixed one queues its whole body at once.
        if (m_behaviour == Behaviour::Endless)
            topUp(socket);
        else
            socket->write(m_body);
    }

    void topUp(QTcpSocket *socket)
    {
        // The loop ends when the socket leaves ConnectedState, so a client that hangs up also
        // stops the refill.
        while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < queuedBytes)
            socket->write(m_chunk);
    }

    Behaviour m_behaviour;
    QByteArray m_body;
    QByteArray m_contentType;
    QByteArray m_contentEncoding;
    std::shared_ptr<Stats> m_stats;
    QByteArray m_chunk;
    LowDelayTcpServer *m_server = nullptr;
};

HostileReplyServer::HostileReplyServer(
    Behaviour behaviour, QByteArray body, QByteArray contentType, QByteArray contentEncoding)
    : m_stats(std::make_shared<Stats>())
{
    m_thread.setObjectName(QStringLiteral("HostileReplyServer"));
    // Created without a parent, which moveToThread requires.
    m_worker
        = new Worker(behaviour, std::move(body), std::move(contentType), std::move(contentEncoding), m_stats);
    m_worker->moveToThread(&m_thread);
    // Everything of the server goes in its own thread, once its loop has stopped.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // The thread must run before the blocking call below, or that call would never return.
    m_thread.start();
    // BlockingQueuedConnection makes the constructor wait until listen() has run in the server's
    // thread, so port() is valid as soon as a factory returns.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_port = m_worker->listen(); }, Qt::BlockingQueuedConnection);
}

HostileReplyServer::~HostileReplyServer()
{
    // quit() ends the event loop and wait() returns only after the thread has finished. The stats
    // are shared with the worker, so both hold them until the last owner lets go.
    m_thread.quit();
    m_thread.wait();
}

std::unique_ptr<HostileReplyServer> HostileReplyServer::endless(QByteArray contentType)
{
    return std::unique_ptr<HostileReplyServer>(
        new HostileReplyServer(Behaviour::Endless, QByteArray(), std::move(contentType)));
}

std::unique_ptr<HostileReplyServer> HostileReplyServer::fixed(QByteArray body, QByteArray contentType)
{
    return std::unique_ptr<HostileReplyServer>(
        new HostileReplyServer(Behaviour::Fixed, std::move(body), std::move(contentType)));
}

std::unique_ptr<HostileReplyServer> HostileReplyServer::compressed(
    QByteArray contentEncoding, qint64 decodedBytes, QByteArray contentType)
{
    // The whole compressed body is made here, before the server starts, so no request pays for it.
    QByteArray body = compressedZeros(contentEncoding, decodedBytes);
    return std::unique_ptr<HostileReplyServer>(new HostileReplyServer(
        Behaviour::Fixed, std::move(body), std::move(contentType), std::move(contentEncoding)));
}

QByteArray HostileReplyServer::baseUrl() const
{
    // With a failed listen the URL ends in port 0.
    return "http://127.0.0.1:" + QByteArray::number(m_port);
}

QByteArray HostileReplyServer::manySmallContainers(qsizetype bytes)
{
    static constexpr QByteArrayView element("[[[]]],");
    // Each element is 7 bytes and the brackets are 2. For 100 bytes: (100 - 2) / 7 = 14 elements,
    // '[' plus 98 bytes, and the last comma becomes ']', giving 99 bytes. Below 9 bytes the count
    // is still 1, which gives "[[[[]]]]".
    const qsizetype count = qMax<qsizetype>(1, (bytes - 2) / element.size());
    QByteArray json;
    json.reserve(count * element.size() + 2);
    json += '[';
    for (qsizetype i = 0; i < count; ++i)
        json += element;
    json[json.size() - 1] = ']';
    return json;
}

QByteArray HostileReplyServer::compressedZeros(QByteArrayView contentEncoding, qint64 bytes)
{
    // A mebibyte of zeros compressed after a full flush comes out the same
    // every time: compressed once and copied, a gigabyte takes milliseconds.
    static constexpr qint64 pieceBytes = 1024 * 1024;
    const QByteArray zeros(pieceBytes, '\0');
    z_stream stream {};
    // Raw deflate (negative window bits) writes no framing, because the header and trailer are
    // added below by hand. The answer is empty if zlib cannot be set up.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return {};
    // Drains the output 16 KiB at a time; deflate leaving some of the buffer unused means it had
    // nothing more to write.
    const auto compress = [&stream](QByteArrayView input, int flush) {
        QByteArray output;
        char out[16 * 1024];
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
        stream.avail_in = uInt(input.size());
        do {
            stream.next_out = reinterpret_cast<Bytef *>(out);
            stream.avail_out = sizeof(out);
            deflate(&stream, flush);
            output.append(out, qsizetype(sizeof(out) - stream.avail_out));
        } while (stream.avail_out == 0);
        return output;
    };
    const QByteArray piece = compress(zeros, Z_FULL_FLUSH);
    // The remainder after whole pieces, ended with Z_FINISH. For 2.5 MiB: two copies of piece,
    // then 0.5 MiB of zeros here. When bytes is a whole number of mebibytes, this holds only the
    // final block.
    const QByteArray last = compress(QByteArrayView(zeros).first(qsizetype(bytes % pieceBytes)), Z_FINISH);
    deflateEnd(&stream);

    // The checksums of the whole, from that of one piece.
    const auto zerosChecksum = [&zeros](auto checksum, auto combine, uLong initial, qint64 count) {
        // The checksum of one piece is combined once for each whole piece, then with that of the
        // remainder. For 2.5 MiB that is two combines of ofPiece, then one with the checksum of
        // 512 KiB of zeros.
        const uLong ofPiece
            = checksum(initial, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(pieceBytes));
        uLong whole = initial;
        for (qint64 i = 0; i < count / pieceBytes; ++i)
            whole = combine(whole, ofPiece, pieceBytes);
        const qint64 rest = count % pieceBytes;
        const uLong ofRest
            = checksum(initial, reinterpret_cast<const Bytef *>(zeros.constData()), uInt(rest));
        return combine(whole, ofRest, rest);
    };

    // Any encoding other than "gzip" gets zlib framing.
    const bool gzip = contentEncoding == "gzip";
    QByteArray body;
    // 18 covers the largest header (10 bytes, gzip) plus the largest trailer (8 bytes, gzip).
    body.reserve(qsizetype(bytes / pieceBytes) * piece.size() + last.size() + 18);
    // The header: gzip's (no name, no time, from Unix) or zlib's.
    body += gzip ? QByteArrayView("\x1f\x8b\x08\0\0\0\0\0\x02\x03", 10) : QByteArrayView("\x78\xda", 2);
    for (qint64 i = 0; i < bytes / pieceBytes; ++i)
        body += piece;
    body += last;
    // Writes four bytes of value, most significant first when bigEndian, least significant first
    // otherwise.
    const auto append32 = [&body](quint32 value, bool bigEndian) {
        for (int i = 0; i < 4; ++i)
            body += char(value >> (bigEndian ? 24 - 8 * i : 8 * i));
    };
    if (gzip) {
        // gzip's trailer is CRC-32 and then the input size modulo 2^32, both little-endian.
        append32(quint32(zerosChecksum(crc32, crc32_combine, crc32(0, nullptr, 0), bytes)), false);
        append32(quint32(bytes), false);
    } else {
        // zlib's trailer is the Adler-32 of the input, big-endian.
        append32(quint32(zerosChecksum(adler32, adler32_combine, adler32(0, nullptr, 0), bytes)), true);
    }
    return body;
}
