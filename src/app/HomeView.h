// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AppTab.h"
#include "SelectedTabKey.h"
#include "ViewModel.h"

#include <QImage>
#include <QRectF>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class CachedAsyncImage;
struct User;

// The main window's content: the sidebar with the two tabs, the account
// menu, the floating-panel and settings buttons; the selected tab; the
// now-playing bar over the tone browser; and the sign-in and welcome
// sheets.  It owns the selected tab (served to every view inside the window
// through the environment, so a drawer can switch to the amp tab) and the
// two sheet flags.
//
// "Sign In" (the account menu's, or the browser's request) is offered in
// every state but signed in, and opens the sheet only once nobody is signed
// in: a sign-in started while the saved session is being restored (or while
// another sign-in runs) would store new tokens but leave the window in its
// old state.  So a request made then waits: the sheet opens when that ends
// signed out, and the request is dropped when it ends signed in.
class HomeView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(HomeModel)
    Q_PROPERTY(AppTab::Value selectedTab READ selectedTab WRITE setSelectedTab NOTIFY selectedTabChanged)
    Q_PROPERTY(bool showWelcomeTips READ showWelcomeTips NOTIFY showWelcomeTipsChanged)
    Q_PROPERTY(bool showLoginSheet READ showLoginSheet NOTIFY showLoginSheetChanged)
    // The account area: "Account" or "Sign in"; the menu's items.
    Q_PROPERTY(QString accountLabel READ accountLabel NOTIFY accountChanged)
    Q_PROPERTY(bool isSignedIn READ isSignedIn NOTIFY accountChanged)
    Q_PROPERTY(QString accountName READ accountName NOTIFY accountChanged)
    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY accountChanged)
    Q_PROPERTY(bool canSignIn READ canSignIn NOTIFY accountChanged)
    // The avatar's address when it is one that may load (http or https with
    // a host); the picture once loaded.
    Q_PROPERTY(bool hasAvatarAddress READ hasAvatarAddress NOTIFY accountChanged)
    Q_PROPERTY(QImage avatar READ avatar NOTIFY avatarChanged)
    Q_PROPERTY(bool hasAvatar READ hasAvatar NOTIFY avatarChanged)
    Q_PROPERTY(bool showsNowPlayingBar READ showsNowPlayingBar NOTIFY showsNowPlayingBarChanged)
    // The width that the tone browser's open drawer takes at the right edge
    // of the detail column (0 while none is open), as the browser reports it.
    Q_PROPERTY(
        qreal tonesDrawerInset READ tonesDrawerInset WRITE setTonesDrawerInset NOTIFY nowPlayingInsetChanged)
    // How much of the detail column's right edge the now-playing bar keeps
    // clear of: the bar floats, and rests centred, in the area left of an
    // open drawer, so it never covers the drawer's content.
    Q_PROPERTY(qreal nowPlayingTrailingInset READ nowPlayingTrailingInset NOTIFY nowPlayingInsetChanged)
    // Where the detail column and the floating panel lie on the screen (the
    // panel's frame empty while it is hidden), as the window reports them.
    Q_PROPERTY(QRectF detailScreenFrame READ detailScreenFrame WRITE setDetailScreenFrame NOTIFY
            nowPlayingInsetChanged)
    Q_PROPERTY(QRectF floatingPanelFrame READ floatingPanelFrame WRITE setFloatingPanelFrame NOTIFY
            nowPlayingInsetChanged)
    // How far above its rest the now-playing bar floats: as far as it takes
    // to clear the floating panel where the panel stands over the bar's
    // rest (a maximised window with the panel at the screen's bottom), else
    // 0.
    Q_PROPERTY(qreal nowPlayingLift READ nowPlayingLift NOTIFY nowPlayingInsetChanged)
    // How much of the tone browser's bottom edge the now-playing bar takes
    // while it shows (0 while it does not), lifted or not: the browser keeps
    // its page bar and its last cards above it, so nothing the bar floats
    // over is out of reach, with or without a drawer.
    Q_PROPERTY(qreal tonesBottomInset READ tonesBottomInset NOTIFY nowPlayingInsetChanged)

public:
    explicit HomeView(QObject *parent = nullptr);
    ~HomeView() override;

    // The first present of the user's profile thumbnail, profile picture
    // and avatar thumbnail; only the first is tried.
    static std::optional<QString> accountAvatarAddress(const User &user);
    // That address when it may load: http or https with a host.
    static std::optional<QUrl> accountAvatarUrl(const User &user);

    AppTab::Value selectedTab() const { return m_selectedTab.tab(); }
    void setSelectedTab(AppTab::Value tab);
    SelectedTabKey &selectedTabKey() { return m_selectedTab; }
    bool showWelcomeTips() const { return m_showWelcomeTips; }
    bool showLoginSheet() const { return m_showLoginSheet; }
    QString accountLabel() const;
    bool isSignedIn() const;
    QString accountName() const;
    QString accountEmail() const;
    bool canSignIn() const;
    bool hasAvatarAddress() const { return m_avatarUrl.has_value(); }
    const std::optional<QUrl> &avatarUrl() const { return m_avatarUrl; }
    QImage avatar() const;
    bool hasAvatar() const;
    bool showsNowPlayingBar() const;
    qreal tonesDrawerInset() const { return m_tonesDrawerInset; }
    void setTonesDrawerInset(qreal inset);
    qreal nowPlayingTrailingInset() const;
    QRectF detailScreenFrame() const { return m_detailScreenFrame; }
    void setDetailScreenFrame(const QRectF &frame);
    QRectF floatingPanelFrame() const { return m_floatingPanelFrame; }
    void setFloatingPanelFrame(const QRectF &frame);
    qreal nowPlayingLift() const;
    qreal tonesBottomInset() const;

    // A row of the sidebar's list; -1 (a click on empty space) is ignored.
    Q_INVOKABLE void selectRow(int row);
    // A key while the sidebar's list has the focus: Up, Down, Home and End
    // select the tab above, below, first or last.  True when it was used.
    Q_INVOKABLE bool handleSidebarKey(int key);
    // The now-playing bar's tap.
    Q_INVOKABLE void nowPlayingTapped() { setSelectedTab(AppTab::Amp); }
    // "Sign In" in the account menu, or the browser's request.
    Q_INVOKABLE void requestSignIn();
    // A request made while restoring or signing in, not yet answered.
    bool isSignInWaiting() const { return m_signInWaiting; }
    // The sign-in sheet closed, however.
    Q_INVOKABLE void loginSheetClosed();
    // The welcome sheet closed, however: it is never shown again.
    Q_INVOKABLE void welcomeTipsClosed();
    // "Log Out".
    Q_INVOKABLE void logOut();

signals:
    void selectedTabChanged();
    void showWelcomeTipsChanged();
    void showLoginSheetChanged();
    void accountChanged();
    void avatarChanged();
    void showsNowPlayingBarChanged();
    void nowPlayingInsetChanged();

protected:
    void appear() override;

private:
    void authStateChanged();
    void updateNowPlayingBar();
    void setShowLoginSheet(bool show);
    bool signedOut() const;
    void openWaitingSignIn();

    SelectedTabKey m_selectedTab { AppTab::Amp };
    bool m_showWelcomeTips = false;
    bool m_showLoginSheet = false;
    bool m_signInWaiting = false;
    bool m_showsNowPlayingBar = false;
    qreal m_tonesDrawerInset = 0;
    QRectF m_detailScreenFrame;
    QRectF m_floatingPanelFrame;
    std::optional<QUrl> m_avatarUrl;
    std::unique_ptr<CachedAsyncImage> m_avatar;
};
