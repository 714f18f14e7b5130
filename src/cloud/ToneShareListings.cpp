// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneShareListings.h"

#include "AuthClient.h"
#include "ToneShareClient.h"

namespace {

constexpr auto presetFor = "zozav";
constexpr auto signalChainType = "in1";

} // namespace

// Both clients are held as QPointer, so a destroyed client reads as null instead of dangling.
ToneShareListings::ToneShareListings(AuthClient &auth, ToneShareClient &api, QObject *parent)
    : QObject(parent)
    , m_auth(&auth)
    , m_api(&api)
{
}

ToneShareListings::~ToneShareListings() = default;

// Returns false once the AuthClient has been destroyed, as well as when nobody is signed in.
bool ToneShareListings::isLoggedIn() const
{
    return m_auth && m_auth->isLoggedIn();
}

// ToneShareQuery is a QMap, so items go out sorted by key. With keyword and order added, page 2
// and size 20 give keyword, order, page=2, page_size=20, preset_for, signal_chain_type.
ToneShareQuery ToneShareListings::listingQuery(qint64 page, qint64 pageSize)
{
    // Sent as given: the service decides what a page of 0 or less means.
    return ToneShareQuery {
        { QStringLiteral("page"), QString::number(page) },
        { QStringLiteral("page_size"), QString::number(pageSize) },
        { QStringLiteral("preset_for"), QLatin1String(presetFor) },
        { QStringLiteral("signal_chain_type"), QLatin1String(signalChainType) },
    };
}

QCoro::Task<QList<CloudTone>> ToneShareListings::fetchTones(
    qint64 page, qint64 pageSize, QString order, CancellationToken cancel)
{
    ToneShareQuery query = listingQuery(page, pageSize);
    // The order string is sent as given, even when empty.
    query.insert(QStringLiteral("order"), order);
    return fetchListing(m_auth, m_api, QStringLiteral("/v2/preset"), QStringLiteral("get_tones"),
        std::move(query), std::move(cancel));
}

QCoro::Task<QList<CloudTone>> ToneShareListings::fetchLikedTones(
    qint64 page, qint64 pageSize, QString order, CancellationToken cancel)
{
    ToneShareQuery query = listingQuery(page, pageSize);
    query.insert(QStringLiteral("order"), order);
    return fetchListing(m_auth, m_api, QStringLiteral("/v2/user_like"),
        QStringLiteral("get_user_liked_tones"), std::move(query), std::move(cancel));
}

QCoro::Task<QList<CloudTone>> ToneShareListings::fetchCreatedTones(
    qint64 page, qint64 pageSize, CancellationToken cancel)
{
    // Created tones carry no "order" key, only the four base items.
    return fetchListing(m_auth, m_api, QStringLiteral("/v2/user_create"), QStringLiteral("get_user_tones"),
        listingQuery(page, pageSize), std::move(cancel));
}

QCoro::Task<QList<CloudTone>> ToneShareListings::searchTones(
    QString keyword, qint64 page, qint64 pageSize, QString order, CancellationToken cancel)
{
    ToneShareQuery query = listingQuery(page, pageSize);
    query.insert(QStringLiteral("order"), order);
    query.insert(QStringLiteral("keyword"), keyword);
    return fetchListing(m_auth, m_api, QStringLiteral("/v3/presets"), QStringLiteral("search_tones"),
        std::move(query), std::move(cancel));
}

// This is static and takes the clients by value as QPointer, so the coroutine never touches
// `this`. The ToneShareListings object may be gone by the time the coroutine resumes.
QCoro::Task<QList<CloudTone>> ToneShareListings::fetchListing(QPointer<AuthClient> auth,
    QPointer<ToneShareClient> api, QString path, QString operation, ToneShareQuery query,
    CancellationToken cancel)
{
    if (!auth || !api)
        throw CancelledError();
    // A failure of validSession() is rethrown from the co_await before any request is built. In
    // that case nothing is sent or logged.
    QCoro::Task<QString> checking = auth->validSession();
    const QString note = co_await std::move(checking);
    // The clients are checked again because either may have been destroyed while the coroutine was
    // suspended. A vanished client ends the listing as CancelledError.
    if (!auth || !api)
        throw CancelledError();
    ToneShareRequest request = api->makeContentRequest(path, query);
    // Named, not built inside the awaited call: GCC 12 destroys such
    // temporaries of a co_await twice.
    std::optional<WebRequestLogContext> context
        = WebRequestLogContext { QStringLiteral("toneshare"), std::move(operation), note };
    QCoro::Task<QList<CloudTone>> sending
        = api->sendDecoded<QList<CloudTone>>(std::move(request), std::move(context), std::move(cancel));
    // Transport, decoding and cancellation errors from sendDecoded() propagate unchanged.
    QList<CloudTone> tones = co_await std::move(sending);
    co_return tones;
}
