// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "TonesContentState.h"
#include "UserTone.h"
#include "ViewModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>
#include <QVariant>

class RecentTones;

// The content area of the Tones tab under the header: decides which of the
// situations of TonesContentState it shows (the grid, a skeleton, a
// spinner or a panel) from the tone store, the sign-in state, the recent
// tones and the saved tones, and gives the grid its lists.
//
// It follows every change of what it reads, after the change has run to
// its end: writing the store's source notifies before the screen has
// switched the store to the new source, so the state is computed once the
// event loop is back, never from a half-switched store.
class TonesContent : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TonesContentModel)
    Q_PROPERTY(bool showsList READ showsList NOTIFY stateChanged)
    Q_PROPERTY(bool showsSkeleton READ showsSkeleton NOTIFY stateChanged)
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY stateChanged)
    Q_PROPERTY(bool showsPanel READ showsPanel NOTIFY stateChanged)
    Q_PROPERTY(QString panelTitle READ panelTitle NOTIFY stateChanged)
    Q_PROPERTY(QString panelSymbol READ panelSymbol NOTIFY stateChanged)
    // The description, up to the inline symbol when there is one.
    Q_PROPERTY(QString panelDescription READ panelDescription NOTIFY stateChanged)
    // A symbol shown inline within the description, then the rest of it.
    Q_PROPERTY(QString panelDescriptionSymbol READ panelDescriptionSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString panelDescriptionTail READ panelDescriptionTail NOTIFY stateChanged)
    Q_PROPERTY(PanelAction panelAction READ panelAction NOTIFY stateChanged)
    // The sentence under "Sign In", with its two links (rich text).
    Q_PROPERTY(QString signedOutLinksText READ signedOutLinksText CONSTANT)
    // What the grid shows (the List state).
    Q_PROPERTY(QVariant items READ itemsVariant NOTIFY stateChanged)
    Q_PROPERTY(bool showsLocalTones READ showsLocalTones NOTIFY stateChanged)
    Q_PROPERTY(QVariant userTones READ userTonesVariant NOTIFY userTonesChanged)
    Q_PROPERTY(QVariant favoritedUserTones READ favoritedUserTonesVariant NOTIFY userTonesChanged)

public:
    enum PanelAction {
        NoAction,
        RetryAction, // "Retry", prominent: reloads the page
        RefreshAction, // "Refresh" with a symbol, plain: reloads the page
        SignInAction, // "Sign In" with the two links under it
        TryAgainAction, // "Try Again", prominent: opens the saved tones again
    };
    Q_ENUM(PanelAction)

    explicit TonesContent(QObject *parent = nullptr);

    const TonesContentState &state() const { return m_state; }
    // The ids of the saved tones among the recents.
    static QSet<QUuid> localRecentUserToneIds(const RecentTones &recentTones);
    // The saved tones among the recents, in the order of `userTones`.
    static QList<UserTone> localRecentUserTones(
        const QList<UserTone> &userTones, const RecentTones &recentTones);

    bool showsList() const { return m_state.kind == TonesContentState::List; }
    bool showsSkeleton() const { return m_state.kind == TonesContentState::LoadingSkeleton; }
    bool showsSpinner() const { return m_state.kind == TonesContentState::Loading; }
    bool showsPanel() const { return !showsList() && !showsSkeleton() && !showsSpinner(); }
    QString panelTitle() const;
    QString panelSymbol() const;
    QString panelDescription() const;
    QString panelDescriptionSymbol() const;
    QString panelDescriptionTail() const;
    PanelAction panelAction() const;
    QString signedOutLinksText() const;

    bool showsLocalTones() const { return m_state.showsLocalTones; }
    // Every saved tone, or for Recent the saved tones among the recents.
    const QList<UserTone> &userTones() const { return m_gridUserTones; }
    const QList<UserTone> &favoritedUserTones() const { return m_favoritedUserTones; }

    // "Retry" and "Refresh": reload the visible page from ToneShare.
    Q_INVOKABLE void reload();
    // "Try Again": another attempt at opening the saved tones.
    Q_INVOKABLE void openSavedTones();
    // "Sign In".
    Q_INVOKABLE void signIn();
    // A link of the signed-out sentence: "favorites" or "mytones" switch the
    // store's source; anything else does nothing.  Nothing is ever opened.
    Q_INVOKABLE void activateLink(const QString &link);

    // Computes the state now instead of when the event loop comes back.
    void refresh();

signals:
    void stateChanged();
    void userTonesChanged();
    void signInRequested();

protected:
    void appear() override;

private:
    void scheduleRefresh();
    QVariant itemsVariant() const { return QVariant::fromValue(m_state.items); }
    QVariant userTonesVariant() const { return QVariant::fromValue(m_gridUserTones); }
    QVariant favoritedUserTonesVariant() const { return QVariant::fromValue(m_favoritedUserTones); }

    TonesContentState m_state;
    QList<UserTone> m_gridUserTones;
    QList<UserTone> m_favoritedUserTones;
    bool m_refreshPending = false;
};
