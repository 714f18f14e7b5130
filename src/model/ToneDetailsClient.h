// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <exception>

// What loading a ToneShare tone's payload needs of the sign-in client and
// the web client: a valid session and the details request of one tone.
// Both are asynchronous and throw the clients' own errors.
class ToneDetailsClient
{
public:
    virtual ~ToneDetailsClient() = default;

    // Makes sure somebody is signed in with a token that has more than 300 s
    // left, refreshing it first otherwise.  Returns the note for the
    // web-request log: "used_existing_token" or "refreshed_first".  Throws
    // when nobody is signed in (the client's "not authenticated" error) or
    // when the refresh fails.
    virtual QCoro::Task<QString> validSession() = 0;

    // The content service's details of one tone: GET "/v2/preset/" followed
    // by `toneId`, with the signed-in token, its reply decoded as one bare
    // CloudTone and logged with source "toneshare", operation
    // "get_tone_detail" and `authState` as the auth state.  Throws the web
    // client's errors (transport, status, undecodable reply).
    virtual QCoro::Task<CloudTone> fetchToneDetails(QString toneId, QString authState) = 0;

    // The web client's error for a reply without the expected data
    // ("Response contained no data").
    virtual std::exception_ptr noDataError() const = 0;
};
