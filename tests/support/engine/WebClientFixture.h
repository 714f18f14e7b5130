// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ManualClock.h"
#include "ToneShareClient.h"
#include "ToneShareStandIn.h"
#include "TransportError.h"
#include "WebRequestLogging.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QTest>

#include <exception>
#include <memory>
#include <optional>

// Keeps every entry the web client logs.
class RecordingLog final : public WebRequestLogging
{
public:
    QFuture<void> record(WebRequestLogEntry entry) override
    {
        entries.append(std::move(entry));
        return QtFuture::makeReadyFuture();
    }

    QList<WebRequestLogEntry> entries;
};

// What a task ended with.
template <typename T> struct TaskOutcome
{
    bool finished = false;
    std::optional<T> value;
    std::exception_ptr error;
};

template <> struct TaskOutcome<void>
{
    bool finished = false;
    bool value = false;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<void> captureOutcome(QCoro::Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
            outcome->value = true;
        } else {
            outcome->value = co_await std::move(task);
        }
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->finished = true;
}

// Runs the event loop until the task ends, for at most `timeoutMs` of real
// time (loopback replies take milliseconds).
template <typename T> std::shared_ptr<TaskOutcome<T>> runTask(QCoro::Task<T> task, int timeoutMs = 10000)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    auto runner = captureOutcome(std::move(task), outcome);
    (void)QTest::qWaitFor([&] { return outcome->finished; }, timeoutMs);
    return outcome;
}

// The error as the kind of exception it is, for QCOMPARE.
inline QString errorKind(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
        return QStringLiteral("none");
    } catch (const ToneShareError &e) {
        switch (e.kind()) {
        case ToneShareError::Kind::ApiError:
            return QStringLiteral("apiError");
        case ToneShareError::Kind::Unauthorized:
            return QStringLiteral("unauthorized");
        case ToneShareError::Kind::InvalidResponse:
            return QStringLiteral("invalidResponse");
        case ToneShareError::Kind::NoData:
            return QStringLiteral("noData");
        }
    } catch (const TransportError &e) {
        return QStringLiteral("transport:%1").arg(int(e.code()));
    } catch (const CancelledError &) {
        return QStringLiteral("cancelled");
    } catch (...) {
    }
    return QStringLiteral("other");
}

// A web client wired to a running stand-in on virtual time.
struct WebClientFixture
{
    WebClientFixture()
        : standIn(clock)
    {
        started = standIn.start();
        client = std::make_unique<ToneShareClient>(
            network, clock, ToneShareEndpoints { standIn.userBaseUrl(), standIn.contentBaseUrl() }, &log);
    }

    // Signs the client in with a PG token the stand-in accepts.
    void signIn(double lifetimeSeconds = 3600)
    {
        client->setTokens(AuthTokens {
            standIn.issuePgToken(lifetimeSeconds), standIn.issueAccessToken(), QStringLiteral("refresh") });
    }

    ManualClock clock;
    QNetworkAccessManager network;
    RecordingLog log;
    ToneShareStandIn standIn;
    std::unique_ptr<ToneShareClient> client;
    bool started = false;
};
