// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ToneSource.h"
#include "UserTone.h"
#include "UserToneListModel.h"
#include "ViewModel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

class AuthClient;
class TonesStore;

// The screen of the Tones tab: the header above the content, with the two
// detail drawers over its right edge (a ToneShare tone's, while the store
// has a selected tone; a saved tone's, while `selectedUserTone` is set; never
// both).  It turns the screen's life and the user's edits into calls on the
// store:
// - on appearance, page 1 when nothing is loaded or cached, then the
//   background loads of the other sources;
// - every change of the sign-in state's case while the screen is shown;
// - on sign-in with Browse empty, page 1 of Browse;
// - when it goes, the store's pending work is cancelled.
// `signInRequested` is the host's sign-in action (the content's "Sign In").
class TonesView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TonesViewModel)
    Q_PROPERTY(bool showsCloudDrawer READ showsCloudDrawer NOTIFY selectedToneIdChanged)
    // The id of the store's selected tone; empty for none.  Changes only when
    // another tone is selected (a like changes the record, not the id).
    Q_PROPERTY(QString selectedToneId READ selectedToneId NOTIFY selectedToneIdChanged)
    // The store's selected CloudTone (its latest record), or nothing.
    Q_PROPERTY(QVariant selectedTone READ selectedTone NOTIFY selectedToneChanged)
    Q_PROPERTY(bool showsUserToneDrawer READ showsUserToneDrawer NOTIFY selectedUserToneChanged)
    // The saved tone whose drawer is open (a UserTone), or nothing.
    Q_PROPERTY(QVariant selectedUserTone READ selectedUserToneVariant NOTIFY selectedUserToneChanged)
    // Every saved tone, and the favourites, newest update first; both follow
    // every write to the saved tones.
    Q_PROPERTY(UserToneListModel *userTones READ userTones CONSTANT)
    // The width a drawer takes at the right edge, and that width while one of
    // the two drawers is open (0 while none is): what the host keeps its own
    // floating items clear of.
    Q_PROPERTY(qreal drawerWidth READ drawerWidth CONSTANT)
    Q_PROPERTY(qreal drawerInset READ drawerInset NOTIFY drawerInsetChanged)
    Q_PROPERTY(UserToneListModel *favoritedUserTones READ favoritedUserTones CONSTANT)

public:
    static constexpr qreal kDrawerWidth = 340;

    explicit TonesView(QObject *parent = nullptr);
    ~TonesView() override;

    bool showsCloudDrawer() const { return m_selectedToneId.has_value(); }
    QString selectedToneId() const { return m_selectedToneId.value_or(QString()); }
    QVariant selectedTone() const;
    bool showsUserToneDrawer() const { return m_selectedUserTone.has_value(); }
    const std::optional<UserTone> &selectedUserTone() const { return m_selectedUserTone; }
    QVariant selectedUserToneVariant() const;
    UserToneListModel *userTones() const { return m_userTones; }
    static qreal drawerWidth() { return kDrawerWidth; }
    qreal drawerInset() const { return m_drawerInset; }
    UserToneListModel *favoritedUserTones() const { return m_favoritedUserTones; }

    // The info button of a saved tone's card: clears the cloud selection, then
    // opens that tone's drawer, or closes it when it is the one open.
    void showUserToneInfo(const UserTone &tone);
    Q_INVOKABLE void showUserToneInfo(const QVariant &tone);
    // The same for the saved tone of that id (as the list models give it).
    Q_INVOKABLE void showUserToneInfoById(const QString &id);
    // The close buttons of the two drawers.
    Q_INVOKABLE void closeDrawer();
    Q_INVOKABLE void closeUserToneDrawer();
    // Escape: closes the drawer that is open; false when none is.
    Q_INVOKABLE bool closeOpenDrawer();
    // The content's "Sign In".
    Q_INVOKABLE void signIn() { emit signInRequested(); }

signals:
    void selectedToneIdChanged();
    void selectedToneChanged();
    void selectedUserToneChanged();
    void signInRequested();
    void drawerInsetChanged();

protected:
    void appear() override;

private:
    void storeSelectedToneChanged();
    void authStateChanged();
    void savedTonesChanged();
    void setSelectedUserTone(std::optional<UserTone> tone);
    void updateDrawerInset();

    QPointer<TonesStore> m_store;
    QPointer<AuthClient> m_auth;
    std::optional<QString> m_selectedToneId;
    std::optional<UserTone> m_selectedUserTone;
    qreal m_drawerInset = 0;
    // Set while one drawer replaces the other, so the inset does not drop to
    // 0 in between.
    bool m_switchingDrawer = false;
    UserToneListModel *m_userTones = nullptr;
    UserToneListModel *m_favoritedUserTones = nullptr;
};
