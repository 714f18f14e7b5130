// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesContentState.h"

TonesContentState TonesContentState::list(QList<CloudTone> items, bool showsLocalTones)
{
    TonesContentState state;
    state.kind = List;
    state.items = std::move(items);
    state.showsLocalTones = showsLocalTones;
    return state;
}

TonesContentState TonesContentState::of(Kind kind)
{
    TonesContentState state;
    state.kind = kind;
    return state;
}

TonesContentState TonesContentState::decide(const Inputs &in)
{
    const bool tonesEmpty = in.tonesEmpty;
    // Recent is never fetched: only the recents decide, and local tones do
    // not depend on the search.
    if (in.source == ToneSource::Recent) {
        if (in.displayedTones.isEmpty() && !in.hasLocalRecentUserTones) {
            TonesContentState state = of(RecentEmpty);
            state.isSearching = in.hasSearchText;
            return state;
        }
        return list(in.displayedTones, in.hasLocalRecentUserTones);
    }
    // My Tones is where the saved tones are: while they could not be opened
    // it says so (an empty list would be a failure shown as success), and
    // while they are opening it shows that it is not done yet.
    const auto unavailable = [&in] {
        TonesContentState state = of(SavedTonesUnavailable);
        state.message = *in.savedTonesProblem;
        return state;
    };
    if (in.source == ToneSource::MyTones && in.savedTonesProblem)
        return unavailable();
    if (in.source == ToneSource::MyTones && in.savedTonesOpening)
        return of(Loading);
    // Saved tones take precedence over loading and errors on the two
    // account sources.
    if (in.source == ToneSource::MyTones && in.hasUserTones)
        return list(in.displayedTones, true);
    if (in.source == ToneSource::MyTones && !in.isLoading && tonesEmpty && !in.error)
        return of(MyTonesCloudEmpty);
    if (in.source == ToneSource::Favorites && in.hasFavoritedUserTones)
        return list(in.displayedTones, true);
    if (in.source == ToneSource::Favorites && !in.isLoading && tonesEmpty && in.hasSearchText) {
        TonesContentState state = of(Empty);
        state.title = tr("No Matches");
        state.systemImage = QStringLiteral("magnifyingglass");
        state.description = tr("No favorites match your search");
        return state;
    }
    // Favorites shows the liked ToneShare tones whatever became of the saved
    // ones; only its "nothing anywhere" would be untrue.
    if (in.source == ToneSource::Favorites && !in.isLoading && tonesEmpty && !in.error) {
        if (in.savedTonesProblem)
            return unavailable();
        return of(in.savedTonesOpening ? Loading : FavoritesCloudEmpty);
    }
    if (in.source == ToneSource::Browse && !in.signedIn && !in.isLoading && tonesEmpty)
        return of(BrowseSignedOut);
    if (in.showsEmptySkeleton)
        return of(LoadingSkeleton);
    if (in.isLoading && tonesEmpty)
        return of(Loading);
    if (in.error && tonesEmpty) {
        TonesContentState state = of(Error);
        state.message = *in.error;
        return state;
    }
    if (tonesEmpty && in.hasSearchText) {
        TonesContentState state = of(SearchEmpty);
        state.message = in.searchText;
        return state;
    }
    return list(in.displayedTones, false);
}
