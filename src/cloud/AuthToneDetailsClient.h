// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ToneDetailsClient.h"

#include <QCoro/QCoroTask>
#include <QPointer>

class AuthClient;

// The sign-in client and its web client as the details source of
// CloudTone::loadPayload: the session check is AuthClient::validSession(),
// the details request ToneShareClient::fetchToneDetails() (the id as one
// path segment, logged as "get_tone_detail" with the session's note).
// Throws CancelledError when the sign-in client is gone.
class AuthToneDetailsClient final : public ToneDetailsClient
{
public:
    explicit AuthToneDetailsClient(AuthClient &auth);

    QCoro::Task<QString> validSession() override;
    QCoro::Task<CloudTone> fetchToneDetails(QString toneId, QString authState) override;
    std::exception_ptr noDataError() const override;

    // The tone's payload through `auth`: CloudTone::loadPayload with an
    // adapter that lives as long as the load.  Main thread only.
    static QCoro::Task<ZozavTonePayload> loadPayload(CloudTone tone, AuthClient &auth);

private:
    static QCoro::Task<ZozavTonePayload> loadWith(CloudTone tone, QPointer<AuthClient> auth);

    QPointer<AuthClient> m_auth;
};
