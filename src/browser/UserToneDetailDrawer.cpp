// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "UserToneDetailDrawer.h"

#include "EffectInfo.h"
#include "SavedTonePayload.h"
#include "ToneImage.h"
#include "ToneReference.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <QRegularExpression>
#include <QUuid>

// Backs the detail drawer of one saved tone. The id, set directly or taken from a UserTone value
// by setUserTone, is looked up in the user tone store by readTone, which also caches the names of
// the payload's active effects. appear wires store changes to readTone, BLE state changes to
// readConnection and theme changes to toneChanged; readTone does nothing before the model is
// started. send rebuilds the amp payload from the held record and hands it to the BLE manager,
// keeping any read failure in sendError, and editOnAmp adds a tab switch when the send started.
UserToneDetailDrawer::UserToneDetailDrawer(QObject *parent)
    : ViewModel(parent)
{
}

QString UserToneDetailDrawer::abbreviatedDate(const QDate &date, const QLocale &locale)
{
    // The locale's long date without the weekday, with the short month
    // name: the closest the locale data comes to an abbreviated style.
    QString format = locale.dateFormat(QLocale::LongFormat);
    // Removes the four-letter weekday token and the separator after it, up to the next field
    // letter or quote: "dddd, MMMM d, yyyy" becomes "MMMM d, yyyy".
    static const QRegularExpression weekday(QStringLiteral("d{4}[^dMyG']*"));
    format.remove(weekday);
    // Then "MMMM d, yyyy" becomes "MMM d, yyyy"; trimmed drops whitespace left at either end.
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return locale.toString(date, format.trimmed());
}

QStringList UserToneDetailDrawer::activeEffectNames(const ZozavTonePayload &payload)
{
    QStringList names;
    for (const ZozavTonePayload::Effect &effect : payload.sigpath) {
        if (!effect.active)
            continue;
        // An unknown dspId gives no info, and the raw id is listed instead, so the effect still
        // appears.
        const EffectInfo *info = EffectInfo::lookup(effect.dspId);
        names.append(info ? info->name : effect.dspId);
    }
    return names;
}

void UserToneDetailDrawer::setToneId(const QString &id)
{
    if (id == m_toneId)
        return;
    m_toneId = id;
    emit toneIdChanged();
    // Otherwise a stale error from the previous tone would stay under the new one.
    setSendError(QString());
    readTone();
}

void UserToneDetailDrawer::setUserTone(const QVariant &tone)
{
    // A value of any other type is ignored, and the current id stays.
    if (tone.canConvert<UserTone>())
        setToneId(tone.value<UserTone>().id.toString(QUuid::WithoutBraces));
}

QVariant UserToneDetailDrawer::image() const
{
    return QVariant::fromValue(ToneImage::category(gainCategory()));
}

QColor UserToneDetailDrawer::categoryColor() const
{
    // The category goes to its enum value, then to int, for the theme's lookup.
    return environment()->theme().gainCategoryColor(int(AmpGainCategory::Value(gainCategory())));
}

QString UserToneDetailDrawer::createdText() const
{
    // Only the date part is shown; with no record the text is empty.
    return m_tone ? abbreviatedDate(m_tone->createdAt.date()) : QString();
}

QString UserToneDetailDrawer::updatedText() const
{
    return m_tone ? abbreviatedDate(m_tone->updatedAt.date()) : QString();
}

bool UserToneDetailDrawer::send()
{
    if (!m_tone)
        return false;
    // The payload is rebuilt from the held record each time. A successful read clears an earlier
    // error, and a failed read puts its error in sendError.
    const Result<ZozavTonePayload> payload = SavedTonePayload::read(*m_tone, tr("not sent"));
    setSendError(payload ? QString() : payload.error());
    if (!payload)
        return false;
    // The BLE manager gets the payload together with a reference to this saved record built from
    // it; true means only that sendTone was called.
    environment()->ble().sendTone(*payload, ToneReference::fromUserTone(*m_tone, *payload));
    return true;
}

void UserToneDetailDrawer::setSendError(const QString &text)
{
    if (text == m_sendError)
        return;
    m_sendError = text;
    emit sendErrorChanged();
}

bool UserToneDetailDrawer::editOnAmp()
{
    // With nothing sent there is no tab switch, so the user stays on the drawer and sees the
    // error.
    if (!send())
        return false;
    environment()->selectedTab().setTab(AppTab::Amp);
    return true;
}

void UserToneDetailDrawer::appear()
{
    connect(&environment()->userToneStore(), &UserToneStore::changed, this, &UserToneDetailDrawer::readTone);
    connect(
        &environment()->ble(), &ZozavBLEManager::stateChanged, this, &UserToneDetailDrawer::readConnection);
    // Theme changes re-emit toneChanged because categoryColor, notified by that signal, comes from
    // the theme.
    connect(&environment()->theme(), &Theme::changed, this, &UserToneDetailDrawer::toneChanged);
    readTone();
    // Read once now so showsActions matches the connection before the first state change.
    readConnection();
}

void UserToneDetailDrawer::readTone()
{
    if (!isStarted())
        return;
    const QUuid id = QUuid::fromString(m_toneId);
    std::optional<UserTone> tone = !id.isNull() ? environment()->userToneStore().tone(id) : std::nullopt;
    // Taken before the comparison so that a deletion can be told apart from a drawer that never
    // showed a record.
    const bool wasShown = m_tone.has_value();
    if (tone == m_tone)
        return;
    m_tone = std::move(tone);
    // Effect names are computed once per record change, not in the getter. A record without a
    // payload leaves the list empty and showsEffects false.
    const std::optional<ZozavTonePayload> payload = m_tone ? m_tone->payload() : std::nullopt;
    m_effectNames = payload ? activeEffectNames(*payload) : QStringList();
    emit toneChanged();
    // removed fires only when a shown record disappears, not when an id never resolved.
    if (wasShown && !m_tone)
        emit removed();
}

void UserToneDetailDrawer::readConnection()
{
    const bool connected = environment()->ble().state().connection.isConnected();
    if (connected == m_showsActions)
        return;
    m_showsActions = connected;
    emit showsActionsChanged();
}
