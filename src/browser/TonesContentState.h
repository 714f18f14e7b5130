// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ToneSource.h"

#include <QCoreApplication>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the content area of the Tones tab shows, decided from the store's
// fields, the sign-in state and the saved tones.  `decide` holds the whole
// rule; everything it reads comes in as plain values, so every situation is
// a row of a table in the tests.
class TonesContentState
{
    Q_GADGET
    Q_DECLARE_TR_FUNCTIONS(TonesContentState)

public:
    enum Kind {
        RecentEmpty, // Recent with nothing to show (isSearching says why)
        List, // the grid: items, and the local section when showsLocalTones
        Error, // the load failed; message is the store's error text
        SearchEmpty, // a search found nothing; message is the search text as typed
        Empty, // a generic panel: title, systemImage, description
        LoadingSkeleton, // a first load shown as placeholder cards
        Loading, // a first load shown as a spinner
        BrowseSignedOut, // Browse while not signed in
        MyTonesCloudEmpty, // My Tones: no saved tones and no uploads
        FavoritesCloudEmpty, // Favorites: no favourites anywhere
        SavedTonesUnavailable, // the saved tones could not be opened (My Tones, or an
                               // empty Favorites); message says why and where the file is
    };
    Q_ENUM(Kind)

    // Everything the decision reads.
    struct Inputs
    {
        ToneSource source;
        bool isLoading = false;
        bool tonesEmpty = true; // the store's own list, not the displayed one
        std::optional<QString> error;
        bool hasSearchText = false;
        QString searchText; // as typed
        bool showsEmptySkeleton = false;
        QList<CloudTone> displayedTones;
        bool signedIn = false;
        bool hasUserTones = false;
        bool hasFavoritedUserTones = false;
        bool hasLocalRecentUserTones = false; // saved tones among the recents
        // The saved tones are still being opened, or could not be (and why).
        bool savedTonesOpening = false;
        std::optional<QString> savedTonesProblem;
    };

    Kind kind = Loading;
    bool isSearching = false; // RecentEmpty
    QList<CloudTone> items; // List
    bool showsLocalTones = false; // List
    QString message; // Error, SearchEmpty, SavedTonesUnavailable
    QString title; // Empty
    QString systemImage; // Empty
    QString description; // Empty

    // The first rule that holds, in order.
    static TonesContentState decide(const Inputs &in);

    static TonesContentState list(QList<CloudTone> items, bool showsLocalTones);
    static TonesContentState of(Kind kind);

    friend bool operator==(const TonesContentState &, const TonesContentState &) = default;
};
