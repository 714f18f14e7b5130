// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesGridContent.h"

#include "AuthClient.h"
#include "BrowserLogging.h"
#include "Clock.h"
#include "DisplayText.h"
#include "ImageCache.h"
#include "KeyNavigation.h"
#include "SavedTonePayload.h"
#include "ToneExportDialog.h"
#include "ToneFileWriter.h"
#include "ToneGridColumns.h"
#include "TonesGridCursor.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <QMetaObject>
#include <QUuid>

#include <algorithm>

TonesGridContent::TonesGridContent(QObject *parent)
    : ViewModel(parent)
{
}

// Defined here rather than in the header because destroying the two unique_ptr members needs
// ToneExportDialog and ToneFileWriter as complete types, and the header only declares them.
TonesGridContent::~TonesGridContent() = default;

bool TonesGridContent::isSelected(const std::optional<ToneReference> &current, const UserTone &tone)
{
    // Matches only when the amp's current tone refers to a saved tone with this id; a reference
    // with no saved-tone id never marks a saved card.
    return current && current->userToneId && *current->userToneId == tone.id;
}

bool TonesGridContent::isSelected(const std::optional<ToneReference> &current, const CloudTone &tone)
{
    return current && current->cloudToneId && *current->cloudToneId == tone.id;
}

// The equality check keeps a list handed in again unchanged from emitting inputsChanged and
// rebuilding every row.
void TonesGridContent::setItems(QList<CloudTone> items)
{
    if (items == m_items)
        return;
    m_items = std::move(items);
    emit inputsChanged();
    rebuildRows();
}

void TonesGridContent::setShowsLocalTones(bool shows)
{
    if (shows == m_showsLocalTones)
        return;
    m_showsLocalTones = shows;
    emit inputsChanged();
    rebuildRows();
}

void TonesGridContent::setUserTones(QList<UserTone> tones)
{
    if (tones == m_userTones)
        return;
    m_userTones = std::move(tones);
    emit inputsChanged();
    rebuildRows();
}

void TonesGridContent::setFavoritedUserTones(QList<UserTone> tones)
{
    if (tones == m_favoritedUserTones)
        return;
    m_favoritedUserTones = std::move(tones);
    emit inputsChanged();
    rebuildRows();
}

// Only showUserToneInfo reads this flag and no card carries it, so the rows are not rebuilt.
void TonesGridContent::setOffersUserToneInfo(bool offers)
{
    if (offers == m_offersUserToneInfo)
        return;
    m_offersUserToneInfo = offers;
    emit inputsChanged();
}

void TonesGridContent::setAvailableWidth(qreal width)
{
    // Adding 1 to both sides keeps qFuzzyCompare usable at 0, where it would otherwise never
    // report equality; the first width of 0 against the initial 0 compares 1 with 1 and returns.
    if (qFuzzyCompare(width + 1, m_availableWidth + 1))
        return;
    // Rows depend only on the column count, so a width change that keeps the count only emits
    // layoutChanged for the new card width.
    const int before = columnCount();
    m_availableWidth = width;
    emit layoutChanged();
    if (columnCount() != before)
        rebuildRows();
}

int TonesGridContent::columnCountFor(qreal availableWidth)
{
    return ToneGridColumns::forWidth(availableWidth).count;
}

qreal TonesGridContent::cardWidthFor(qreal availableWidth)
{
    return ToneGridColumns::forWidth(availableWidth).itemWidth;
}

const QList<UserTone> &TonesGridContent::localTones() const
{
    const TonesStore &store = environment()->tonesStore();
    // Chosen by the store's source when called, not by what was handed in: Recent and My Tones
    // both read m_userTones.
    return store.source() == ToneSource::Favorites ? m_favoritedUserTones : m_userTones;
}

QString TonesGridContent::localSectionTitle() const
{
    const TonesStore &store = environment()->tonesStore();
    return store.source() == ToneSource::Favorites ? tr("Favorites") : tr("My Tones");
}

bool TonesGridContent::showsManageButton() const
{
    const TonesStore &store = environment()->tonesStore();
    return store.source() == ToneSource::MyTones;
}

// Recent never pages; any other source shows the bar while it has tones, a load is running or the
// last load failed.
bool TonesGridContent::showsPagination() const
{
    const TonesStore &store = environment()->tonesStore();
    if (store.source() == ToneSource::Recent)
        return false;
    return !store.tones().isEmpty() || store.isLoading() || store.hasError();
}

bool TonesGridContent::refreshEnabled() const
{
    const TonesStore &store = environment()->tonesStore();
    return !store.isLoading();
}

void TonesGridContent::setShowToneManager(bool show)
{
    if (show == m_showToneManager)
        return;
    m_showToneManager = show;
    emit showToneManagerChanged();
}

void TonesGridContent::setExportDialog(std::unique_ptr<ToneExportDialog> dialog)
{
    m_exportDialog = std::move(dialog);
}

void TonesGridContent::setWindow(QWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    emit windowChanged();
}

void TonesGridContent::setFileWriter(std::unique_ptr<ToneFileWriter> writer)
{
    m_fileWriter = std::move(writer);
}

// An id that does not parse gives a null QUuid and returns before the store is asked.
std::optional<UserTone> TonesGridContent::storedTone(const QString &id) const
{
    const UserToneStore &store = environment()->userToneStore();
    const QUuid uuid = QUuid::fromString(id);
    if (uuid.isNull())
        return std::nullopt;
    return store.tone(uuid);
}

// Reads the record from the store rather than from the handed-in lists, so the tone sent is the
// one stored now. Returns false for an unknown id or a payload that does not read; a readable
// payload clears any earlier send error.
bool TonesGridContent::sendUserTone(const QString &id)
{
    const std::optional<UserTone> tone = storedTone(id);
    if (!tone)
        return false;
    const Result<ZozavTonePayload> payload = SavedTonePayload::read(*tone, tr("not sent"));
    setSendError(payload ? QString() : payload.error());
    if (!payload)
        return false;
    environment()->ble().sendTone(*payload, ToneReference::fromUserTone(*tone, *payload));
    return true;
}

void TonesGridContent::toggleUserToneFavorite(const QString &id)
{
    // The record as stored now: writing an older copy back would undo a
    // rename made meanwhile, since an update writes every field.
    std::optional<UserTone> tone = storedTone(id);
    if (!tone)
        return;
    tone->isFavorited = !tone->isFavorited;
    tone->updatedAt = environment()->clock().currentDateTime();
    // A refused write leaves the heart as it is stored, and says why.
    setSendError(QString());
    // The failure text names the state that was wanted: the toggled value, not the stored one.
    if (const Result<void> written = environment()->userToneStore().update(*tone); !written) {
        qCWarning(lcBrowser).noquote() << "the favourite was not changed:" << written.error();
        setSendError(tone->isFavorited
                ? tr("\u201c%1\u201d was not added to your favorites. %2").arg(tone->name, written.error())
                : tr("\u201c%1\u201d was not removed from your favorites. %2")
                      .arg(tone->name, written.error()));
    }
}

void TonesGridContent::exportUserTone(const QString &id)
{
    (void)exportUserToneOutcome(id);
}

// Returns Undecodable for an id the store does not know, before any dialog opens. The writer is
// created once and kept; the platform dialog is built on each call but only used when no test
// dialog was set.
ToneJsonExport::Outcome TonesGridContent::exportUserToneOutcome(const QString &id)
{
    const std::optional<UserTone> tone = storedTone(id);
    if (!tone)
        return ToneJsonExport::Outcome::Undecodable;
    if (!m_fileWriter)
        m_fileWriter = std::make_unique<SaveFileToneWriter>();
    // The platform's dialogs, over the grid's window.
    FileToneExportDialog fileDialog(m_window);
    return ToneJsonExport::run(*tone, m_exportDialog ? *m_exportDialog : fileDialog, *m_fileWriter);
}

void TonesGridContent::showUserToneInfo(const QString &id)
{
    if (!m_offersUserToneInfo)
        return;
    if (const std::optional<UserTone> tone = storedTone(id))
        emit userToneInfoRequested(QVariant::fromValue(*tone));
}

// Indexes come from QML and may refer to an older list, so anything outside m_items gives null.
const CloudTone *TonesGridContent::cloudToneAt(int index) const
{
    return index >= 0 && index < m_items.size() ? &m_items[index] : nullptr;
}

QVariant TonesGridContent::cloudTone(int index) const
{
    const CloudTone *tone = cloudToneAt(index);
    return tone ? QVariant::fromValue(*tone) : QVariant();
}

// Empty when the index is out of range, when the current page does not hold the tone's image key,
// or when the cache no longer has the picture in memory.
QVariant TonesGridContent::cloudImage(int index) const
{
    const CloudTone *tone = cloudToneAt(index);
    const TonesStore &store = environment()->tonesStore();
    if (!tone)
        return {};
    // The page keeps keys; the pixels are the cache's.  A picture the cache
    // has let go is read again from its file by the card's own thumbnail.
    const QString key = TonesStore::pageImageKey(*tone);
    if (!store.pageImages().contains(key))
        return {};
    const std::optional<QImage> picture = environment()->imageCache().memoryImage(key);
    return picture ? QVariant(*picture) : QVariant();
}

void TonesGridContent::sendCloudTone(int index)
{
    const CloudTone *tone = cloudToneAt(index);
    TonesStore &store = environment()->tonesStore();
    AuthClient &auth = environment()->authClient();
    if (!tone)
        return;
    setSendError(QString());
    // A copy, since m_items can be replaced before the send ends; the callback builds its failure
    // text from this copy.
    const CloudTone sent = *tone;
    const bool wasSending = store.isSending();
    // The store prepares one send at a time (a click meanwhile is ignored and
    // ends at once without failure), so a failure is always the one running.
    // The answer dies with the grid.
    QCoro::connect(store.send(sent, auth, environment()->ble()), this,
        [this, sent](const Result<void, ErrorInfo> &outcome) {
            // A cancelled send shows nothing; any other failure replaces the error cleared above.
            if (!outcome && !outcome.error().isCancellation())
                setSendError(cloudSendFailureText(sent, outcome.error()));
        });
    // The card shows that its click was taken while its tone is fetched; a
    // click on it (or another card) meanwhile is ignored by the store.
    if (!wasSending && store.isSending()) {
        m_sendingCard = TonesGridRows::Card::keyOf(false, sent.id);
        rebuildRows();
    }
}

// Clears the busy mark once the store has stopped sending, whatever the outcome; it does nothing
// when no card was marked.
void TonesGridContent::storeSendingChanged()
{
    if (m_sendingCard.isEmpty() || environment()->tonesStore().isSending())
        return;
    m_sendingCard.clear();
    rebuildRows();
}

QString TonesGridContent::cloudSendFailureText(const CloudTone &tone, const ErrorInfo &error)
{
    if (error.kind == ErrorInfo::Kind::Unauthorized)
        return tr("Sign in to ToneShare to play \u201c%1\u201d.").arg(DisplayText::isolated(tone.name));
    return tr("\u201c%1\u201d could not be loaded: %2").arg(DisplayText::isolated(tone.name), error.text);
}

void TonesGridContent::setSendError(const QString &text)
{
    if (text == m_sendError)
        return;
    m_sendError = text;
    emit sendErrorChanged();
}

void TonesGridContent::likeCloudTone(int index)
{
    const CloudTone *tone = cloudToneAt(index);
    TonesStore &store = environment()->tonesStore();
    AuthClient &auth = environment()->authClient();
    if (!tone)
        return;
    store.toggleLike(*tone, auth);
}

void TonesGridContent::showCloudToneInfo(int index)
{
    const CloudTone *tone = cloudToneAt(index);
    TonesStore &store = environment()->tonesStore();
    if (tone)
        store.toggleSelection(*tone);
}

void TonesGridContent::cloudCardAppeared(const QString &toneId)
{
    TonesStore &store = environment()->tonesStore();
    // Only the card of the first tone reports, so the page is reported from one card however many
    // appear.
    if (m_items.isEmpty() || m_items.constFirst().id != toneId)
        return;
    store.pageRendered(store.page());
}

void TonesGridContent::refresh()
{
    TonesStore &store = environment()->tonesStore();
    // Matches refreshEnabled, so a click while loading neither spins the icon nor reloads.
    if (store.isLoading())
        return;
    // One more full turn of the icon per click; the angle only grows.
    m_refreshRotation += 360;
    emit refreshRotationChanged();
    store.reloadCurrentPage();
}

void TonesGridContent::appear()
{
    // These five signals are coalesced into one queued read. sourceChanged is also connected
    // directly below, so the cursor is sent back to the first card before the queued read rebuilds
    // the rows.
    for (const auto signal : { &TonesStore::sourceChanged, &TonesStore::tonesChanged,
             &TonesStore::isLoadingChanged, &TonesStore::errorChanged, &TonesStore::pageImagesChanged })
        connect(&environment()->tonesStore(), signal, this, &TonesGridContent::scheduleStoreRead);
    connect(&environment()->tonesStore(), &TonesStore::isSendingChanged, this,
        &TonesGridContent::storeSendingChanged);
    connect(&environment()->tonesStore(), &TonesStore::sourceChanged, this, &TonesGridContent::sourceChanged);
    connect(
        &environment()->ble(), &ZozavBLEManager::currentToneChanged, this, &TonesGridContent::rebuildRows);
    // Reads at once so the first rows exist before the event loop comes back.
    readStore();
}

// Many store signals in one turn, say tonesChanged with isLoadingChanged, give a single readStore.
void TonesGridContent::scheduleStoreRead()
{
    if (m_storeReadPending)
        return;
    m_storeReadPending = true;
    QMetaObject::invokeMethod(this, &TonesGridContent::readStore, Qt::QueuedConnection);
}

void TonesGridContent::readStore()
{
    // Cleared first, so a store signal raised by a handler of storeChanged schedules another read
    // instead of being lost.
    m_storeReadPending = false;
    emit storeChanged();
    rebuildRows();
}

void TonesGridContent::rebuildRows()
{
    // Before appear has run there is no environment to read, and appear rebuilds anyway.
    if (!isStarted())
        return;
    const std::optional<ToneReference> &current = environment()->ble().currentTone();
    const int columns = columnCount();
    // Layout: the local header (even with no saved tones), its cards, then, when there are
    // ToneShare items, their header (only if the local section shows) and cards. With 3 columns, 4
    // saved and 5 ToneShare tones this gives header, 3, 1, header, 3, 2: six rows.
    QList<TonesGridRows::Row> rows;
    const auto appendCards = [&](QList<TonesGridRows::Card> cards) {
        for (qsizetype start = 0; start < cards.size(); start += columns)
            rows.append(TonesGridRows::Row { TonesGridRows::CardRow, cards.mid(start, columns) });
    };
    if (m_showsLocalTones) {
        rows.append(TonesGridRows::Row { TonesGridRows::LocalHeader, {} });
        QList<TonesGridRows::Card> cards;
        const QList<UserTone> &local = localTones();
        for (qsizetype i = 0; i < local.size(); ++i)
            cards.append(TonesGridRows::Card { true, local[i].id.toString(QUuid::WithoutBraces), int(i),
                isSelected(current, local[i]), false, false, 0, false, false });
        appendCards(std::move(cards));
    }
    if (!m_items.isEmpty()) {
        if (m_showsLocalTones)
            rows.append(TonesGridRows::Row { TonesGridRows::CloudHeader, {} });
        QList<TonesGridRows::Card> cards;
        for (qsizetype i = 0; i < m_items.size(); ++i)
            cards.append(TonesGridRows::Card { false, m_items[i].id, int(i), isSelected(current, m_items[i]),
                i == 0, m_items[i].userLiked, m_items[i].numLikes, false, false });
        appendCards(std::move(cards));
    }
    // The cursor stays on its tone.  When its card is gone (another page)
    // it goes to the first card, and stays on the first card, whichever
    // that is as the sections fill in, until a key moves it.
    if (!m_cursor.isEmpty() && !TonesGridCursor::find(rows, m_cursor))
        m_cursorOnFirst = true;
    // A Home move from no cursor gives the first card's key; while m_cursorOnFirst holds, this is
    // redone on every rebuild, so the cursor follows the first card as sections fill in.
    const QString cursor = m_cursorOnFirst ? TonesGridCursor::moved(rows, QString(), Qt::Key_Home) : m_cursor;
    const bool cursorMoved = cursor != m_cursor;
    m_cursor = cursor;
    for (TonesGridRows::Row &row : rows) {
        for (TonesGridRows::Card &card : row.cards) {
            card.cursor = !m_cursor.isEmpty() && card.key() == m_cursor;
            card.busy = !m_sendingCard.isEmpty() && card.key() == m_sendingCard;
        }
    }
    QList<int> stops;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const TonesGridRows::Row &row = rows[i];
        const bool cursor = std::any_of(row.cards.cbegin(), row.cards.cend(),
            [](const TonesGridRows::Card &card) { return card.cursor; });
        // Tab stops at the local header only on My Tones, where it has "Manage Tones", always at
        // the ToneShare header, and at the row holding the cursor.
        if ((row.kind == TonesGridRows::LocalHeader && showsManageButton())
            || row.kind == TonesGridRows::CloudHeader || cursor)
            stops.append(int(i));
    }
    m_rows.setRows(std::move(rows));
    // Emitted after setRows, so cursorRow already reads the new rows.
    if (cursorMoved)
        emit cursorChanged();
    if (stops != m_tabStopRows) {
        m_tabStopRows = stops;
        emit tabStopRowsChanged();
    }
}

void TonesGridContent::sourceChanged()
{
    // Another list: a cursor starts again on its first card (a tone of the
    // old list may be in the new one too, further down).
    if (!m_cursor.isEmpty())
        m_cursorOnFirst = true;
}

int TonesGridContent::cursorRow() const
{
    return TonesGridCursor::rowOf(m_rows.rows(), m_cursor);
}

// The caller must clear m_cursorOnFirst first, or the rebuild would put the cursor back on the
// first card.
void TonesGridContent::setCursor(const QString &key)
{
    if (key == m_cursor)
        return;
    m_cursor = key;
    rebuildRows();
    emit cursorChanged();
}

void TonesGridContent::focusEntered()
{
    // A cursor still on a card stays where it was.
    if (TonesGridCursor::find(m_rows.rows(), m_cursor))
        return;
    m_cursorOnFirst = true;
    rebuildRows();
}

bool TonesGridContent::handleKey(int key)
{
    // Activation returns true even when the send fails (the error shows in sendError), and false
    // only when the cursor is on no card.
    if (KeyNavigation::activates(key)) {
        const TonesGridRows::Card *card = TonesGridCursor::find(m_rows.rows(), m_cursor);
        if (!card)
            return false;
        if (card->local)
            sendUserTone(card->toneId);
        else
            sendCloudTone(card->index);
        return true;
    }
    const bool navigates = KeyNavigation::listMove(key) != KeyNavigation::Move::None
        || KeyNavigation::rowMove(key) != KeyNavigation::Move::None || key == Qt::Key_PageUp
        || key == Qt::Key_PageDown;
    if (!navigates)
        return false;
    // A move past an end is used all the same: the grid keeps the focus.
    const QString moved = TonesGridCursor::moved(m_rows.rows(), m_cursor, key);
    // Cleared before setCursor so the rebuild keeps the moved key instead of the first card.
    m_cursorOnFirst = false;
    setCursor(moved);
    // A move past an end returns the same key and still counts as used; only an empty grid, giving
    // an empty key, returns false.
    return !moved.isEmpty();
}
