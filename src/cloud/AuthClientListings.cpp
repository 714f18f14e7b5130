// AuthClient: the four ToneShare listings of the tone browser.
#include "AuthClient.h"
#include "ToneShareClient.h"

#include <QPointer>

namespace {

// Fixed values that listingQuery sends as preset_for and signal_chain_type, so all four listings
// filter the service's presets in the same way.
constexpr auto presetFor = "zozav";
constexpr auto signalChainType = "in1";

} // namespace

// Builds the four parameters that every listing shares. The callers then add order, and
// searchTones also adds keyword.
ToneShareQuery AuthClient::listingQuery(qint64 page, qint64 pageSize)
{
    // Sent as given: the service decides what a page of 0 or less means.
    return ToneShareQuery {
        { QStringLiteral("page"), QString::number(page) },
        { QStringLiteral("page_size"), QString::number(pageSize) },
        { QStringLiteral("preset_for"), QLatin1String(presetFor) },
        { QStringLiteral("signal_chain_type"), QLatin1String(signalChainType) },
    };
}

QCoro::Task<QList<CloudTone>> AuthClient::fetchTones(
    qint64 page, qint64 pageSize, QString order, CancellationToken cancel)
{
    ToneShareQuery query = listingQuery(page, pageSize);
    // Added on top of the shared parameters. fetchCreatedTones is the one listing that sends no
    // order.
    query.insert(QStringLiteral("order"), order);
    // The client goes in as a QPointer, so fetchListing can notice if this object is destroyed
    // while it waits.
    return fetchListing(QPointer<AuthClient>(this), QStringLiteral("/v2/preset"), QStringLiteral("get_tones"),
        std::move(query), std::move(cancel));
}

QCoro::Task<QList<CloudTone>> AuthClient::fetchLikedTones(
    qint64 page, qint64 pageSize, QString order, CancellationToken cancel)
{
    ToneShareQuery query = listingQuery(page, pageSize);
    query.insert(QStringLiteral("order"), order);
    return fetchListing(QPointer<AuthClient>(this), QStringLiteral("/v2/user_like"),
        QStringLiteral("get_user_liked_tones"), std::move(query), std::move(cancel));
}

QCoro::Task<QList<CloudTone>> AuthClient::fetchCreatedTones(
    qint64 page, qint64 pageSize, CancellationToken cancel)
{
    // Here the query is only the four shared parameters.
    return fetchListing(QPointer<AuthClient>(this), QStringLiteral("/v2/user_create"),
        QStringLiteral("get_user_tones"), listingQuery(page, pageSize), std::move(cancel));
}

QCoro::Task<QList<CloudTone>> AuthClient::searchTones(
    QString keyword, qint64 page, qint64 pageSize, QString order, CancellationToken cancel)
{
    ToneShareQuery query = listingQuery(page, pageSize);
    query.insert(QStringLiteral("order"), order);
    // The keyword is inserted as given, with no check for an empty one.
    query.insert(QStringLiteral("keyword"), keyword);
    return fetchListing(QPointer<AuthClient>(this), QStringLiteral("/v3/presets"),
        QStringLiteral("search_tones"), std::move(query), std::move(cancel));
}

// Takes the client as a QPointer and checks it after each wait. If the client was destroyed in the
// meantime, the listing throws CancelledError and touches no member.
QCoro::Task<QList<CloudTone>> AuthClient::fetchListing(QPointer<AuthClient> self, QString path,
    QString operation, ToneShareQuery query, CancellationToken cancel)
{
    if (!self)
        throw CancelledError();
    // validSession may first restore a session hidden by a locked keyring or refresh a token near
    // expiry. It throws when nobody is signed in. Its result is the note that tells the request
    // log whether the existing token was used or a refresh came first.
    const QString note = co_await self->validSession();
    // Checked again because the client can be destroyed during the session check.
    if (!self)
        throw CancelledError();
    ToneShareClient &api = self->m_api;
    ToneShareRequest request = api.makeContentRequest(path, query);
    // Named, not built inside the awaited call: GCC 12 destroys such
    // temporaries of a co_await twice.
    std::optional<WebRequestLogContext> context
        = WebRequestLogContext { QStringLiteral("toneshare"), std::move(operation), note };
    QList<CloudTone> tones = co_await api.sendDecoded<QList<CloudTone>>(
        std::move(request), std::move(context), std::move(cancel));
    // Any failure from sendDecoded, cancellation included, propagates to the caller as an
    // exception.
    co_return tones;
}
