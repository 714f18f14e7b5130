// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CancellationToken.h"
#include "CloudTone.h"
#include "ToneShareRequest.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class AuthClient;
class ToneShareClient;

// The content service's listings of tones, one page at a time, for the tone
// browser.  Each makes sure of the signed-in session first
// (AuthClient::validSession(): its error is thrown and nothing is sent or
// logged), then sends one GET with the PG token ("JWT "), the query "page",
// "page_size", "preset_for" = "zozav", "signal_chain_type" = "in1" (plus
// "order", and "keyword" for the search, sent as given), logged as
// ("toneshare", operation, the session's note), and returns the bare JSON
// array of tones.  Throws the web client's errors unchanged
// (CancelledError when `cancel` fires, or when the clients have gone).
// Main thread only.
class ToneShareListings final : public QObject
{
    Q_OBJECT

public:
    // `auth` and `api` must outlive the listings' requests.
    ToneShareListings(AuthClient &auth, ToneShareClient &api, QObject *parent = nullptr);
    ~ToneShareListings() override;

    // Somebody is signed in: the liked and the own tones belong to an account.
    bool isLoggedIn() const;

    // "/v2/preset", logged "get_tones": the public listing.
    QCoro::Task<QList<CloudTone>> fetchTones(
        qint64 page, qint64 pageSize, QString order, CancellationToken cancel = {});
    // "/v2/user_like", logged "get_user_liked_tones": the user's liked tones.
    QCoro::Task<QList<CloudTone>> fetchLikedTones(
        qint64 page, qint64 pageSize, QString order, CancellationToken cancel = {});
    // "/v2/user_create", logged "get_user_tones": the user's own uploads (no
    // order).
    QCoro::Task<QList<CloudTone>> fetchCreatedTones(
        qint64 page, qint64 pageSize, CancellationToken cancel = {});
    // "/v3/presets", logged "search_tones": the search (an empty keyword is
    // sent as it is).
    QCoro::Task<QList<CloudTone>> searchTones(
        QString keyword, qint64 page, qint64 pageSize, QString order, CancellationToken cancel = {});

private:
    // The common steps of the four listings.
    static QCoro::Task<QList<CloudTone>> fetchListing(QPointer<AuthClient> auth,
        QPointer<ToneShareClient> api, QString path, QString operation, ToneShareQuery query,
        CancellationToken cancel);
    static ToneShareQuery listingQuery(qint64 page, qint64 pageSize);

    QPointer<AuthClient> m_auth;
    QPointer<ToneShareClient> m_api;
};
