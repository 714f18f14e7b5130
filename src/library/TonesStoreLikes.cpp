// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Likes: shown at once in every copy of the tone the store holds, undone
// when the request fails.  Unliking on Favorites takes the tone off the page.
#include "AuthClient.h"
#include "Clock.h"
#include "TaskResult.h"
#include "ToneShareClient.h"
#include "TonesStore.h"

// Flips a tone's like state at once in every list the store holds (the visible page, the selected
// tone, each cached page and each source snapshot), sends the like or unlike request, and reverses
// the change if it fails. toggleLike records the prior state in a shared LikeCall. On Favorites it
// takes an unliked tone off the page and snapshot and remembers where it stood. Anywhere else it
// dates the Favorites snapshot as old. runLike awaits the session and the request through
// QPointers. On failure afterFailedLike undoes the counts, puts a removed tone back and restores
// the snapshot's date.
struct TonesStore::LikeCall
{
    CloudTone tone; // as the card passed it
    // Chooses between the unlike and like requests and sets the sign of both the count change and
    // its undo.
    bool wasLiked = false;
    bool markedStale = false; // the Favorites snapshot was marked stale
    std::optional<QDateTime> staleBefore; // its date before that
    bool removed = false; // taken off the visible Favorites page
    // The position in m_tones and the value of m_page at removal; restoreUnlikedTone uses them,
    // and only when removed is true.
    qsizetype removedIndex = 0;
    qint64 removedPage = 1;
};

namespace {

// Changes the first tone of that id; true when there was one.
bool changeFirst(QList<CloudTone> &tones, const QString &id, bool liked, qint64 delta)
{
    // Only the first match in a list is changed; a second copy of the same id in that list keeps
    // its old values.
    for (CloudTone &tone : tones) {
        if (tone.id == id) {
            tone.userLiked = liked;
            tone.numLikes += delta;
            return true;
        }
    }
    return false;
}

bool containsId(const QList<CloudTone> &tones, const QString &id)
{
    return std::any_of(tones.cbegin(), tones.cend(), [&id](const CloudTone &t) { return t.id == id; });
}

// Puts the tone back at its place unless a copy is there already.
void insertAbsent(QList<CloudTone> &tones, const CloudTone &tone, qsizetype index)
{
    // The index is clamped to the list's end, so a page that shrank still takes the tone: index 5
    // into a 3-tone list inserts at 3.
    if (!containsId(tones, tone.id))
        tones.insert(qMin(index, tones.size()), tone);
}

} // namespace

QCoro::Task<void> TonesStore::toggleLike(CloudTone tone, AuthClient &auth)
{
    // Shared so the record outlives toggleLike and reaches runLike's coroutine and
    // afterFailedLike.
    auto call = std::make_shared<LikeCall>();
    call->tone = tone;
    call->wasLiked = tone.userLiked;
    // Saves the snapshot's date before overwriting it so a failure can put it back; distantPast
    // makes isStale see the snapshot as old, so it is refetched on the next visit.
    const auto markFavoritesStale = [this, &call] {
        if (const auto snapshot = m_sourceCache.constFind(ToneSource::Favorites);
            snapshot != m_sourceCache.cend())
            call->staleBefore = snapshot->updatedAt;
        setSnapshotUpdatedAt(distantPast(), ToneSource::Favorites);
        call->markedStale = true;
    };

    // Unliking while Favorites is shown: the tone no longer belongs on the page, and a background
    // Favorites first-page load is cancelled so its result cannot restore the page over the
    // removal.
    if (call->wasLiked && m_source == ToneSource::Favorites) {
        // When there is no match, the distance equals the size, which the next line tests for.
        const qsizetype index = std::distance(m_tones.cbegin(),
            std::find_if(
                m_tones.cbegin(), m_tones.cend(), [&tone](const CloudTone &t) { return t.id == tone.id; }));
        const bool found = index < m_tones.size();
        if (const auto task = m_sourcePrefetchTasks.constFind(ToneSource::Favorites);
            task != m_sourcePrefetchTasks.cend()) {
            task->cancel();
            m_sourcePrefetchTasks.erase(task);
        }
        // This is the same value as call->wasLiked, because this branch is only taken for a liked
        // tone.
        applyLikeChange(tone.id, true);
        if (found) {
            call->removed = true;
            call->removedIndex = index;
            call->removedPage = m_page;
            removeFromVisiblePage(tone.id);
            removeFromFavoritesSnapshot(tone.id);
        } else {
            // The tone is not on the visible page, so the snapshot is left to be refetched rather
            // than edited.
            markFavoritesStale();
        }
    } else {
        // A like anywhere, or an unlike off Favorites, leaves the Favorites snapshot out of date
        // with the service.
        applyLikeChange(tone.id, call->wasLiked);
        markFavoritesStale();
    }
    return runLike(QPointer<TonesStore>(this), QPointer<AuthClient>(&auth), std::move(call));
}

QCoro::Task<void> TonesStore::runLike(
    QPointer<TonesStore> self, QPointer<AuthClient> auth, std::shared_ptr<LikeCall> call)
{
    // Not signed in, a refused or failed request, or the service saying it
    // did not do it: undone silently, nothing is shown.
    bool failed = !auth;
    // Auth is checked again after the await because the client may be destroyed while the session
    // is checked.
    if (!failed) {
        QCoro::Task<Result<QString, ErrorInfo>> checking = resultOf(auth->validSession());
        const Result<QString, ErrorInfo> note = co_await std::move(checking);
        failed = !note || !auth;
        if (!failed) {
            QCoro::Task<Result<CloudToneLikeResponse, ErrorInfo>> request
                = resultOf(call->wasLiked ? auth->api().unlikeTone(call->tone.id, *note)
                                          : auth->api().likeTone(call->tone.id, *note));
            const Result<CloudToneLikeResponse, ErrorInfo> reply = co_await std::move(request);
            // A reply whose success flag is false counts as a failure like a refused request.
            failed = !reply || !reply->success;
        }
    }
    // If the store is gone there is nothing left to undo.
    if (self && failed)
        self->afterFailedLike(*call);
}

void TonesStore::afterFailedLike(const LikeCall &call)
{
    revertLikeChange(call.tone.id, call.wasLiked);
    if (call.removed) {
        restoreUnlikedTone(call);
        return;
    }
    if (!call.markedStale)
        return;
    const auto snapshot = m_sourceCache.find(ToneSource::Favorites);
    if (snapshot == m_sourceCache.end())
        return;
    // A snapshot with no cached pages is dropped so Favorites loads afresh. Otherwise its old date
    // comes back, or the current time if it had none when it was marked.
    if (snapshot->pageCache.isEmpty())
        m_sourceCache.erase(snapshot);
    else
        snapshot->updatedAt = call.staleBefore.value_or(m_clock.currentDateTime());
}

void TonesStore::applyLikeChange(const QString &id, bool wasLiked)
{
    // wasLiked false gives liked true and +1; wasLiked true gives liked false and −1.
    changeLikeEverywhere(id, !wasLiked, wasLiked ? -1 : 1);
}

void TonesStore::revertLikeChange(const QString &id, bool wasLiked)
{
    // The mirror of applyLikeChange: a tone with 10 likes goes 10→11 and back to 10.
    changeLikeEverywhere(id, wasLiked, wasLiked ? 1 : -1);
}

void TonesStore::changeLikeEverywhere(const QString &id, bool liked, qint64 delta)
{
    // The edit is made on a copy and setTones is called only when the tone was on the page.
    QList<CloudTone> visible = m_tones;
    const bool onPage = changeFirst(visible, id, liked, delta);
    if (onPage)
        setTones(std::move(visible));

    if (m_selectedTone && m_selectedTone->id == id) {
        CloudTone selected = *m_selectedTone;
        selected.userLiked = liked;
        selected.numLikes += delta;
        setSelectedTone(selected);
    }

    // The keys are taken first because cachePage replaces m_pageCache inside the loop.
    const QList<qint64> pages = m_pageCache.keys();
    for (const qint64 number : pages) {
        ToneCachedPage entry = m_pageCache.value(number);
        if (changeFirst(entry.tones, id, liked, delta))
            cachePage(entry, number);
    }

    for (auto snapshot = m_sourceCache.begin(); snapshot != m_sourceCache.end(); ++snapshot) {
        changeFirst(snapshot->tones, id, liked, delta);
        for (ToneCachedPage &entry : snapshot->pageCache)
            changeFirst(entry.tones, id, liked, delta);
        // Each snapshot's tones are copied again from its shown page's cache entry, so the two
        // agree.
        if (const auto shown = snapshot->pageCache.constFind(snapshot->page);
            shown != snapshot->pageCache.cend()) {
            snapshot->tones = shown->tones;
            snapshot->images = shown->images;
        }
    }

    // The changed page is written into the page cache and the current source's snapshot, keeping
    // that snapshot's date.
    if (onPage) {
        cacheVisiblePage();
        resaveCurrentSnapshot();
    }
}

void TonesStore::removeFromVisiblePage(const QString &id)
{
    removeTone(id);
    if (m_selectedTone && m_selectedTone->id == id)
        setSelectedTone(std::nullopt);
    // If the removal emptied a page past the first and the page before it is cached, that page is
    // shown: unliking the last tone on page 3 with page 2 cached shows page 2.
    if (m_tones.isEmpty() && m_page >= 2 && m_pageCache.contains(m_page - 1))
        applyPage(m_pageCache.value(m_page - 1), m_page - 1);
    else
        cacheVisiblePage();
}

void TonesStore::removeFromFavoritesSnapshot(const QString &id)
{
    const auto snapshot = m_sourceCache.find(ToneSource::Favorites);
    if (snapshot == m_sourceCache.end())
        return;
    const auto matches = [&id](const CloudTone &tone) { return tone.id == id; };
    snapshot->tones.removeIf(matches);
    for (ToneCachedPage &entry : snapshot->pageCache)
        entry = entry.removingTone(id);
    // The snapshot's list and images follow the cache entry of its shown page.
    if (const auto shown = snapshot->pageCache.constFind(snapshot->page);
        shown != snapshot->pageCache.cend()) {
        snapshot->images = shown->images;
        snapshot->tones = shown->tones;
    }
}

void TonesStore::restoreToVisiblePage(const CloudTone &tone, qsizetype index)
{
    // No second copy is added if a reload has already brought the tone back.
    if (!containsId(m_tones, tone.id))
        insertTone(tone, qMin(index, m_tones.size()));
    cacheVisiblePage();
    resaveCurrentSnapshot();
}

void TonesStore::restoreUnlikedTone(const LikeCall &call)
{
    // Still on that Favorites page: back at its place on screen.
    if (m_source == ToneSource::Favorites && m_page == call.removedPage && !hasSearchText()) {
        restoreToVisiblePage(call.tone, call.removedIndex);
        return;
    }
    // Otherwise into the cached copies of that page; no visible list of
    // another source is touched.
    bool placed = false;
    // m_pageCache belongs to the current source, so it is only used while Favorites is shown.
    if (m_source == ToneSource::Favorites && m_pageCache.contains(call.removedPage)) {
        ToneCachedPage entry = m_pageCache.value(call.removedPage);
        insertAbsent(entry.tones, call.tone, call.removedIndex);
        cachePage(entry, call.removedPage);
        placed = true;
    }
    const auto snapshot = m_sourceCache.find(ToneSource::Favorites);
    if (snapshot != m_sourceCache.end()) {
        if (const auto entry = snapshot->pageCache.find(call.removedPage);
            entry != snapshot->pageCache.end()) {
            insertAbsent(entry->tones, call.tone, call.removedIndex);
            if (snapshot->page == call.removedPage)
                snapshot->tones = entry->tones;
            placed = true;
        }
    }
    // With no copy to place the tone in, the snapshot is dated far back so the next visit
    // refetches it.
    if (!placed)
        setSnapshotUpdatedAt(distantPast(), ToneSource::Favorites);
}

void TonesStore::setSnapshotUpdatedAt(const QDateTime &date, ToneSource source)
{
    if (const auto snapshot = m_sourceCache.find(source); snapshot != m_sourceCache.end())
        snapshot->updatedAt = date;
}

void TonesStore::resaveCurrentSnapshot()
{
    const auto snapshot = m_sourceCache.constFind(m_source);
    // The existing date is kept so a like edit does not make a stale snapshot look fresh; without
    // a snapshot the current time is used.
    saveSourceState(snapshot != m_sourceCache.cend() ? snapshot->updatedAt : m_clock.currentDateTime());
}
