// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesContent.h"

#include "AuthClient.h"
#include "RecentTones.h"
#include "TonesStore.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"

#include <QMetaObject>

TonesContent::TonesContent(QObject *parent)
    : ViewModel(parent)
{
}

// References without a userToneId are skipped, and the set collapses a saved tone that appears
// more than once among the recents.
QSet<QUuid> TonesContent::localRecentUserToneIds(const RecentTones &recentTones)
{
    QSet<QUuid> ids;
    // Reference order is not kept here, because only membership is needed.
    for (const ToneReference &reference : recentTones.items()) {
        if (reference.userToneId)
            ids.insert(*reference.userToneId);
    }
    return ids;
}

// The result keeps the order of userTones, not the recents' order; recent ids with no matching
// saved tone are simply ignored.
QList<UserTone> TonesContent::localRecentUserTones(
    const QList<UserTone> &userTones, const RecentTones &recentTones)
{
    const QSet<QUuid> ids = localRecentUserToneIds(recentTones);
    QList<UserTone> result;
    for (const UserTone &tone : userTones) {
        if (ids.contains(tone.id))
            result.append(tone);
    }
    return result;
}

void TonesContent::appear()
{
    ViewEnvironment &env = *environment();
    // Each of these store signals changes one of the inputs that refresh() passes to decide().
    for (const auto signal : { &TonesStore::sourceChanged, &TonesStore::isLoadingChanged,
             &TonesStore::tonesChanged, &TonesStore::errorChanged, &TonesStore::searchTextChanged,
             &TonesStore::emptyLoadingStyleChanged })
        connect(&env.tonesStore(), signal, this, &TonesContent::scheduleRefresh);
    connect(&env.authClient(), &AuthClient::authStateChanged, this, &TonesContent::scheduleRefresh);
    connect(&env.recentTones(), &RecentTones::itemsChanged, this, &TonesContent::scheduleRefresh);
    connect(&env.userToneStore(), &UserToneStore::changed, this, &TonesContent::scheduleRefresh);
    connect(&env.userToneStore(), &UserToneStore::stateChanged, this, &TonesContent::scheduleRefresh);
    // The first refresh runs synchronously, so the state is correct as soon as the view appears.
    refresh();
}

void TonesContent::scheduleRefresh()
{
    // Several signals fired in the same event-loop turn, such as tonesChanged and then
    // isLoadingChanged, lead to a single refresh.
    if (m_refreshPending)
        return;
    m_refreshPending = true;
    // The refresh is queued, so it runs after the emitting store has finished its update and reads
    // consistent values.
    QMetaObject::invokeMethod(this, &TonesContent::refresh, Qt::QueuedConnection);
}

void TonesContent::refresh()
{
    // The flag is cleared first, so a signal emitted while this refresh runs schedules another one
    // instead of being lost.
    m_refreshPending = false;
    ViewEnvironment &env = *environment();
    const TonesStore &store = env.tonesStore();
    const RecentTones &recents = env.recentTones();
    const UserToneStore &saved = env.userToneStore();

    // Each saved-tone list is fetched once and used both for the decision inputs and for the grid
    // lists below.
    const QList<UserTone> all = saved.allTones();
    QList<UserTone> favorited = saved.favoritedTones();
    const QList<UserTone> recentSaved = localRecentUserTones(all, recents);

    TonesContentState::Inputs in;
    in.source = store.source();
    in.isLoading = store.isLoading();
    in.tonesEmpty = store.tones().isEmpty();
    in.error = store.error();
    in.hasSearchText = store.hasSearchText();
    in.searchText = store.searchText();
    in.showsEmptySkeleton = store.showsEmptySkeleton();
    // The displayed tones depend on the recents, because the Recent source builds its list from
    // them.
    in.displayedTones = store.displayedTones(recents);
    // Signed-in status is part of the decision, and authStateChanged is among the signals that
    // schedule a refresh.
    in.signedIn = env.authClient().isLoggedIn();
    in.hasUserTones = !all.isEmpty();
    in.hasFavoritedUserTones = !favorited.isEmpty();
    in.hasLocalRecentUserTones = !recentSaved.isEmpty();
    // Opening and Unavailable are separate inputs; the problem text is set only for Unavailable
    // and otherwise keeps its default.
    in.savedTonesOpening = saved.state() == UserToneStore::State::Opening;
    if (saved.state() == UserToneStore::State::Unavailable)
        in.savedTonesProblem = saved.unavailableText();

    // The Recent source shows only the saved tones that are among the recents; every other source
    // shows all saved tones.
    QList<UserTone> gridTones = in.source == ToneSource::Recent ? recentSaved : all;
    // The grid list and the favourites list share one signal, which fires only when either of them
    // actually differs.
    if (gridTones != m_gridUserTones || favorited != m_favoritedUserTones) {
        m_gridUserTones = std::move(gridTones);
        m_favoritedUserTones = std::move(favorited);
        emit userTonesChanged();
    }
    // The panel getters below depend only on m_state, so stateChanged fires only when decide()
    // produces a different state.
    TonesContentState next = TonesContentState::decide(in);
    if (next == m_state)
        return;
    m_state = std::move(next);
    emit stateChanged();
}

QString TonesContent::panelTitle() const
{
    switch (m_state.kind) {
    case TonesContentState::RecentEmpty:
        // The same RecentEmpty kind covers both an empty history and a search with no recent
        // match.
        return m_state.isSearching ? tr("No Matches") : tr("No Recent Tones");
    case TonesContentState::Error:
        return tr("Failed to Load");
    case TonesContentState::SearchEmpty:
        // For SearchEmpty the state's message holds the search text to quote; for Error and
        // SavedTonesUnavailable it is the description itself.
        return tr("No Results for \u201C%1\u201D").arg(m_state.message);
    case TonesContentState::Empty:
        // Empty is the only kind that carries its own title, symbol and description from decide().
        return m_state.title;
    case TonesContentState::BrowseSignedOut:
        return tr("Sign In to Browse ToneShare");
    case TonesContentState::MyTonesCloudEmpty:
        return tr("No ToneShare Tones");
    case TonesContentState::FavoritesCloudEmpty:
        return tr("No Favorites");
    case TonesContentState::SavedTonesUnavailable:
        return tr("Saved Tones Unavailable");
    case TonesContentState::List:
    case TonesContentState::LoadingSkeleton:
    case TonesContentState::Loading:
        // The list, skeleton and loading kinds show no panel, so every panel getter returns an
        // empty string for them.
        break;
    }
    return {};
}

QString TonesContent::panelSymbol() const
{
    switch (m_state.kind) {
    case TonesContentState::RecentEmpty:
        return m_state.isSearching ? QStringLiteral("magnifyingglass") : QStringLiteral("clock");
    case TonesContentState::Error:
        return QStringLiteral("wifi.slash");
    case TonesContentState::SearchEmpty:
        return QStringLiteral("magnifyingglass");
    case TonesContentState::Empty:
        return m_state.systemImage;
    case TonesContentState::BrowseSignedOut:
    case TonesContentState::MyTonesCloudEmpty:
        return QStringLiteral("guitars");
    case TonesContentState::FavoritesCloudEmpty:
        return QStringLiteral("heart");
    case TonesContentState::SavedTonesUnavailable:
        return QStringLiteral("exclamationmark.triangle");
    case TonesContentState::List:
    case TonesContentState::LoadingSkeleton:
    case TonesContentState::Loading:
        break;
    }
    return {};
}

QString TonesContent::panelDescription() const
{
    switch (m_state.kind) {
    case TonesContentState::RecentEmpty:
        return m_state.isSearching ? tr("No recent tones match your search")
                                   : tr("Tones you've sent to Zozav will appear here");
    case TonesContentState::Error:
    case TonesContentState::SavedTonesUnavailable:
        return m_state.message;
    case TonesContentState::SearchEmpty:
        return tr("Check the spelling or try a new search.");
    case TonesContentState::Empty:
        return m_state.description;
    case TonesContentState::MyTonesCloudEmpty:
        // This sentence is unfinished on purpose: panelDescriptionSymbol and panelDescriptionTail
        // supply the rest, for this kind only.
        return tr("To add a tone here, find it in the Zozav app, tap ");
    case TonesContentState::FavoritesCloudEmpty:
        return tr("Tap the heart on any tone to save it as a favorite.");
    case TonesContentState::BrowseSignedOut:
    case TonesContentState::List:
    case TonesContentState::LoadingSkeleton:
    case TonesContentState::Loading:
        break;
    }
    return {};
}

QString TonesContent::panelDescriptionSymbol() const
{
    // Every other kind returns an empty symbol and an empty tail.
    return m_state.kind == TonesContentState::MyTonesCloudEmpty ? QStringLiteral("ellipsis") : QString();
}

QString TonesContent::panelDescriptionTail() const
{
    return m_state.kind == TonesContentState::MyTonesCloudEmpty ? tr(" and choose \"Share to ToneShare\".")
                                                                : QString();
}

TonesContent::PanelAction TonesContent::panelAction() const
{
    // Error retries the failed page, the cloud-empty kinds refresh, signed-out browsing offers
    // sign-in, and unavailable saved tones reopen the store.
    switch (m_state.kind) {
    case TonesContentState::Error:
        return RetryAction;
    case TonesContentState::MyTonesCloudEmpty:
    case TonesContentState::FavoritesCloudEmpty:
        return RefreshAction;
    case TonesContentState::BrowseSignedOut:
        return SignInAction;
    case TonesContentState::SavedTonesUnavailable:
        return TryAgainAction;
    default:
        return NoAction;
    }
}

QString TonesContent::signedOutLinksText() const
{
    // The href values are exactly the strings that activateLink matches.
    return tr("Or browse your local <a href=\"favorites\">favorites</a> or "
              "<a href=\"mytones\">saved tones</a>.");
}

void TonesContent::reload()
{
    // Each press starts its own reload; the store keeps only the newest result.
    environment()->tonesStore().reloadCurrentPage();
}

void TonesContent::openSavedTones()
{
    // The store opens in the background; its stateChanged signal then schedules a refresh, which
    // moves the panel off SavedTonesUnavailable.
    environment()->userToneStore().openInBackground(environment()->clock());
}

void TonesContent::signIn()
{
    // Signing in is left to whoever listens for this signal.
    emit signInRequested();
}

void TonesContent::activateLink(const QString &link)
{
    TonesStore &store = environment()->tonesStore();
    // Any link other than these two is ignored.
    if (link == QLatin1String("favorites"))
        store.showSource(ToneSource::Favorites);
    else if (link == QLatin1String("mytones"))
        store.showSource(ToneSource::MyTones);
}
