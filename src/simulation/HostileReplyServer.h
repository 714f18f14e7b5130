// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QObject>
#include <QThread>

#include <atomic>
#include <memory>

// A web server as unkind as a remote one can be, on 127.0.0.1 at a free
// port, answering every request the same way from a thread of its own (so it
// writes as fast as the connection takes bytes, whatever the client's thread
// is busy with):
// - endless(): status 200 and a body that never ends, no length announced;
// - fixed(): status 200 with the given body and its length;
// - compressed(): fixed(), the body a run of zeros compressed as gzip or
//   deflate and said so ("Content-Encoding"): a megabyte that inflates to a
//   gigabyte, made as the server starts.
// It counts the body bytes the connection took and notes when the client
// hung up, so a test can tell how far past its limit a client let a reply
// run.
class HostileReplyServer final
{
public:
    enum class Behaviour { Endless, Fixed };

    static std::unique_ptr<HostileReplyServer> endless(QByteArray contentType = "application/json");
    static std::unique_ptr<HostileReplyServer> fixed(
        QByteArray body, QByteArray contentType = "application/json");
    // `contentEncoding` is "gzip" or "deflate".
    static std::unique_ptr<HostileReplyServer> compressed(
        QByteArray contentEncoding, qint64 decodedBytes, QByteArray contentType = "application/json");

    ~HostileReplyServer();
    HostileReplyServer(const HostileReplyServer &) = delete;
    HostileReplyServer &operator=(const HostileReplyServer &) = delete;

    // 0 when it could not listen.
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>".
    QByteArray baseUrl() const;

    // Body bytes the operating system took from the server, all connections.
    qint64 bodyBytesWritten() const { return m_stats->bodyBytes.load(); }
    // Connections the client closed (or reset) before the body ended.
    int clientHangUps() const { return m_stats->hangUps.load(); }
    int requests() const { return m_stats->requests.load(); }

    // A JSON array of `bytes` bytes (give or take a few) made of nothing but
    // small nested arrays, "[[[]]]" after "[[[]]]": about one container for
    // every two bytes, and nothing a listing of tones would hold.
    static QByteArray manySmallContainers(qsizetype bytes);
    // `bytes` zero bytes compressed as "gzip" or "deflate" (zlib framing)
    // says: about a thousand to one.
    static QByteArray compressedZeros(QByteArrayView contentEncoding, qint64 bytes);

    struct Stats
    {
        std::atomic<qint64> bodyBytes { 0 };
        std::atomic<int> hangUps { 0 };
        std::atomic<int> requests { 0 };
    };

private:
    class Worker;
    HostileReplyServer(
        Behaviour behaviour, QByteArray body, QByteArray contentType, QByteArray contentEncoding = {});

    std::shared_ptr<Stats> m_stats;
    QThread m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
};
