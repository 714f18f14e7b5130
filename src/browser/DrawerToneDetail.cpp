// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "DrawerToneDetail.h"

#include "AuthClient.h"
#include "AuthToneDetailsClient.h"
#include "BrowserLogging.h"
#include "CompactCountText.h"
#include "TaskResult.h"
#include "ToneReference.h"
#include "ToneShareClient.h"
#include "UserTone.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <algorithm>

DrawerToneDetail::DrawerToneDetail(QObject *parent)
    : ViewModel(parent)
{
}

DrawerToneDetail::~DrawerToneDetail() = default;

QStringList DrawerToneDetail::effectList(const QString &activeEffects)
{
    // "a,,b," gives ["a", "b"], and " a" keeps its leading space.
    return activeEffects.split(QLatin1Char(','), Qt::SkipEmptyParts);
}

QString DrawerToneDetail::ampDspId(const ZozavTonePayload &payload)
{
    // An empty text, not a null one: the saved-tone store keeps no null amp.
    return payload.sigpath.size() >= 4 ? payload.sigpath.at(3).dspId : QStringLiteral("");
}

void DrawerToneDetail::setTone(const CloudTone &tone)
{
    // Computed before m_tone is replaced. The first record ever set always counts as another tone.
    const bool otherTone = !m_hasTone || tone.id != m_tone.id;
    m_tone = tone;
    m_hasTone = true;
    emit toneChanged();
    emit displayChanged();
    // Only another id fetches again, and only once started. Before that, appear does the first
    // fetch.
    if (otherTone && isStarted())
        loadDetail();
}

void DrawerToneDetail::setToneVariant(const QVariant &tone)
{
    if (tone.canConvert<CloudTone>())
        setTone(tone.value<CloudTone>());
}

QString DrawerToneDetail::likesText() const
{
    // Clamped at 0, so a count of -1 shows "0".
    return compactCountText(std::max<qint64>(displayTone().numLikes, 0));
}

QString DrawerToneDetail::downloadsText() const
{
    return compactCountText(displayTone().numDownloads);
}

QString DrawerToneDetail::commentsText() const
{
    return compactCountText(displayTone().numComments);
}

QString DrawerToneDetail::playLabel() const
{
    return m_sending ? tr("Loading…") : tr("Play Tone");
}

QString DrawerToneDetail::saveSymbol() const
{
    return m_saved ? QStringLiteral("checkmark") : QStringLiteral("square.and.arrow.down");
}

void DrawerToneDetail::appear()
{
    // The connection is read once now and again on each BLE state change. readConnection emits
    // only when connectedness flips.
    connect(&environment()->ble(), &ZozavBLEManager::stateChanged, this, &DrawerToneDetail::readConnection);
    readConnection();
    if (m_hasTone)
        loadDetail();
}

void DrawerToneDetail::readConnection()
{
    const bool connected = environment()->ble().state().connection.isConnected();
    if (connected == m_connected)
        return;
    m_connected = connected;
    emit connectionChanged();
}

void DrawerToneDetail::loadDetail()
{
    // A detail already held for this id is kept. Otherwise the old detail is cleared first, so the
    // new tone's listing record shows meanwhile.
    if (m_detail && m_detail->id == m_tone.id)
        return;
    setDetail(std::nullopt);
    // A fetch already running for this id is not started twice; its reply sets the detail.
    if (m_fetching == m_tone.id)
        return;
    m_fetching = m_tone.id;
    fetchDetail(this, &environment()->authClient(), m_tone.id);
}

QCoro::Task<void> DrawerToneDetail::fetchDetail(
    QPointer<DrawerToneDetail> self, QPointer<AuthClient> auth, QString id)
{
    // Every failure leaves the listing record on screen, silently.
    QCoro::Task<Result<QString, ErrorInfo>> checking = resultOf(auth->validSession());
    const Result<QString, ErrorInfo> note = co_await std::move(checking);
    std::optional<CloudTone> fetched;
    // auth is checked again after the await, since the client may have gone meanwhile. A failed
    // session skips the details fetch.
    if (note && auth) {
        QCoro::Task<Result<CloudTone, ErrorInfo>> details = resultOf(auth->api().fetchToneDetails(id, *note));
        Result<CloudTone, ErrorInfo> record = co_await std::move(details);
        if (record)
            fetched = std::move(record).value();
    }
    if (!self)
        co_return;
    // Cleared only while it still names this id, so the marker of a fetch for a newer id stays.
    if (self->m_fetching == id)
        self->m_fetching.reset();
    // A reply for a tone this drawer no longer shows, or a record of
    // another tone, never shows or plays here.
    if (!fetched || self->m_tone.id != id)
        co_return;
    // Reached only when the drawer still shows this id, so only a mismatched record that would
    // otherwise show gets logged.
    if (fetched->id != id) {
        qCWarning(lcBrowser) << "Dropped a tone detail record whose id is not the one asked for";
        co_return;
    }
    self->setDetail(std::move(fetched));
}

void DrawerToneDetail::setDetail(std::optional<CloudTone> detail)
{
    // Clearing an absent detail emits nothing. Setting one always emits displayChanged.
    if (!detail && !m_detail)
        return;
    m_detail = std::move(detail);
    emit displayChanged();
}

void DrawerToneDetail::play(bool andEdit)
{
    if (m_sending)
        return;
    m_sending = true;
    // The previous error clears at the tap, so it stays on screen until the next tap.
    m_sendError.reset();
    emit sendingChanged();
    // The shown record and the listing record are both copied into the task. The payload comes
    // from the shown one, and the reference names the listed one.
    runPlay(this, &environment()->authClient(), &environment()->ble(), &environment()->selectedTab(),
        displayTone(), m_tone, andEdit);
}

QCoro::Task<void> DrawerToneDetail::runPlay(QPointer<DrawerToneDetail> self, QPointer<AuthClient> auth,
    QPointer<ZozavBLEManager> ble, QPointer<SelectedTabKey> tab, CloudTone shown, CloudTone listed,
    bool andEdit)
{
    QCoro::Task<Result<ZozavTonePayload, ErrorInfo>> loading
        = resultOf(AuthToneDetailsClient::loadPayload(shown, *auth));
    const Result<ZozavTonePayload, ErrorInfo> payload = co_await std::move(loading);
    std::optional<QString> error;
    // Every payload failure becomes the send error, cancellation included, unlike the save.
    if (!payload)
        error = payload.error().text;
    if (payload) {
        // The reference names the tone as listed, whatever record was shown.
        const ToneReference reference = ToneReference::fromCloudTone(listed, *payload);
        // If the BLE manager has gone, nothing is sent and no error is reported.
        if (ble)
            ble->sendTone(reference.payload, reference);
        // The amp tab opens only for "Play & Edit", and only after the payload loaded.
        if (andEdit && tab)
            tab->setTab(AppTab::Amp);
    }
    // endSend runs after success and failure alike, so isSending always ends if the drawer still
    // exists.
    if (self)
        self->endSend(error);
}

void DrawerToneDetail::endSend(std::optional<QString> error)
{
    m_sending = false;
    m_sendError = std::move(error);
    emit sendingChanged();
}

void DrawerToneDetail::saveLocally()
{
    // saveEnabled blocks a second tap while a save runs and any tap after a successful save.
    if (!saveEnabled())
        return;
    m_saving = true;
    m_saveError.clear();
    emit savingChanged();
    runSave(this, &environment()->authClient(), &environment()->userToneStore(), &environment()->clock(),
        displayTone());
}

QCoro::Task<void> DrawerToneDetail::runSave(QPointer<DrawerToneDetail> self, QPointer<AuthClient> auth,
    QPointer<UserToneStore> store, const Clock *clock, CloudTone shown)
{
    QCoro::Task<Result<ZozavTonePayload, ErrorInfo>> loading
        = resultOf(AuthToneDetailsClient::loadPayload(shown, *auth));
    const Result<ZozavTonePayload, ErrorInfo> payload = co_await std::move(loading);
    // What the user reads; the log has the rest.  A load given up (the
    // drawer's tone went) says nothing.
    QString error;
    bool saved = false;
    if (!payload) {
        if (!payload.error().isCancellation())
            error = tr("\u201c%1\u201d could not be loaded: %2").arg(shown.name, payload.error().text);
    } else {
        // The copy is named after the shown record, with the amp from the payload's sigpath and
        // the clock passed in.
        Result<UserTone> created = UserTone::create(shown.name, *payload, ampDspId(*payload), *clock);
        QString reason;
        // The first failing step gives the reason: the tone could not be made, then no store, then
        // the insert.
        if (!created)
            reason = created.error();
        else if (!store)
            reason = QStringLiteral("no saved-tone store");
        else if (const Result<void> inserted = store->insert(*created); !inserted)
            reason = inserted.error();
        // An empty reason means the tone was stored. Otherwise the reason is logged with the
        // tone's id and shown to the user with its name.
        if (!reason.isEmpty()) {
            qCWarning(lcBrowser).noquote()
                << "Could not save the ToneShare tone" << shown.id << "locally:" << reason;
            error = tr("\u201c%1\u201d was not saved. %2").arg(shown.name, reason);
        } else {
            saved = true;
        }
    }
    if (self)
        self->endSave(saved, error);
}

void DrawerToneDetail::endSave(bool saved, const QString &error)
{
    m_saving = false;
    // On failure m_saved stays false, so saveEnabled turns true again and the button can be tapped
    // once more.
    m_saved = saved;
    m_saveError = error;
    emit savingChanged();
}
