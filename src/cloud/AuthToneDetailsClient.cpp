// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AuthToneDetailsClient.h"

#include "AuthClient.h"
#include "CancellationToken.h"
#include "ToneShareClient.h"
#include "ToneShareError.h"

// Held through a QPointer, so the checks below see null once the sign-in client is destroyed.
AuthToneDetailsClient::AuthToneDetailsClient(AuthClient &auth)
    : m_auth(&auth)
{
}

QCoro::Task<QString> AuthToneDetailsClient::validSession()
{
    if (!m_auth)
        throw CancelledError();
    return m_auth->validSession();
}

QCoro::Task<CloudTone> AuthToneDetailsClient::fetchToneDetails(QString toneId, QString authState)
{
    if (!m_auth)
        throw CancelledError();
    // Forwards the note returned by validSession as authState, together with the id, to the web
    // client.
    return m_auth->api().fetchToneDetails(std::move(toneId), std::move(authState));
}

std::exception_ptr AuthToneDetailsClient::noDataError() const
{
    return std::make_exception_ptr(ToneShareError::noData());
}

QCoro::Task<ZozavTonePayload> AuthToneDetailsClient::loadPayload(CloudTone tone, AuthClient &auth)
{
    // Passes a QPointer rather than the reference, so loadWith checks that the client still exists
    // before it builds the adapter.
    return loadWith(std::move(tone), QPointer<AuthClient>(&auth));
}

QCoro::Task<ZozavTonePayload> AuthToneDetailsClient::loadWith(CloudTone tone, QPointer<AuthClient> auth)
{
    if (!auth)
        throw CancelledError();
    // The adapter lives in the coroutine frame, so it lasts until the awaited load has finished.
    AuthToneDetailsClient client(*auth);
    co_return co_await tone.loadPayload(client);
}
