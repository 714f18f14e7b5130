// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "HomeView.h"

#include "AuthClient.h"
#include "CachedAsyncImage.h"
#include "DisplayText.h"
#include "KeyNavigation.h"
#include "NowPlayingBar.h"
#include "ObservableSettings.h"
#include "ToneImageAddress.h"
#include "ZozavBLEManager.h"

#include <algorithm>

HomeView::HomeView(QObject *parent)
    : ViewModel(parent)
{
    // The trailing inset depends on the selected tab, so a tab change also re-emits the inset
    // signal and updates the bar.
    connect(&m_selectedTab, &SelectedTabKey::tabChanged, this, [this] {
        emit selectedTabChanged();
        updateNowPlayingBar();
        emit nowPlayingInsetChanged();
    });
}

HomeView::~HomeView()
{
    // The environment is cleared only while it still points at this view's key, which keeps a
    // newer view's registration. The null check covers a view that never appeared.
    if (ViewEnvironment *env = environment(); env && &env->selectedTab() == &m_selectedTab)
        env->setSelectedTab(nullptr);
}

void HomeView::appear()
{
    ViewEnvironment &env = *environment();
    env.setSelectedTab(&m_selectedTab);
    // The avatar loader needs the environment's image cache, so it is created here and not in the
    // constructor.
    m_avatar = std::make_unique<CachedAsyncImage>(&env.imageCache());
    connect(m_avatar.get(), &CachedAsyncImage::imageChanged, this, &HomeView::avatarChanged);
    connect(&env.authClient(), &AuthClient::authStateChanged, this, &HomeView::authStateChanged);
    connect(&env.ble(), &ZozavBLEManager::stateChanged, this, &HomeView::updateNowPlayingBar);
    // Reads the sign-in and bar state once, because the connections fire only on later changes.
    authStateChanged();
    updateNowPlayingBar();
    if (!env.settings().hasSeenWelcomeTips()) {
        m_showWelcomeTips = true;
        emit showWelcomeTipsChanged();
    }
}

std::optional<QString> HomeView::accountAvatarAddress(const User &user)
{
    // Takes the profile thumbnail first, then the profile image, then the avatar thumbnail, which
    // may itself be empty.
    if (user.profileThumbUrl)
        return user.profileThumbUrl;
    if (user.profileImageUrl)
        return user.profileImageUrl;
    return user.avatar.thumbnail;
}

std::optional<QUrl> HomeView::accountAvatarUrl(const User &user)
{
    const std::optional<QString> address = accountAvatarAddress(user);
    if (!address)
        return std::nullopt;
    return ToneImageAddress::normalized(*address);
}

void HomeView::setSelectedTab(AppTab::Value tab)
{
    m_selectedTab.setTab(tab);
}

void HomeView::selectRow(int row)
{
    // Only the Amp and Tones rows can be selected; any other value from the key step is ignored.
    if (row == AppTab::Amp || row == AppTab::Tones)
        setSelectedTab(AppTab::Value(row));
}

bool HomeView::handleSidebarKey(int key)
{
    const KeyNavigation::Move move = KeyNavigation::listMove(key);
    // A key that maps to no move returns false, so the caller can handle it elsewhere.
    if (move == KeyNavigation::Move::None)
        return false;
    selectRow(KeyNavigation::step({ true, true }, int(selectedTab()), move));
    return true;
}

bool HomeView::isSignedIn() const
{
    return environment()->authClient().isLoggedIn();
}

bool HomeView::canSignIn() const
{
    return !environment()->authClient().isLoggedIn();
}

QString HomeView::accountLabel() const
{
    return isSignedIn() ? tr("Account") : tr("Sign in");
}

QString HomeView::accountName() const
{
    if (!isSignedIn())
        return tr("Not signed in");
    // session() is dereferenced only after isSignedIn() has returned true.
    return DisplayText::isolated(environment()->authClient().authState().session()->user.fullName);
}

QString HomeView::accountEmail() const
{
    if (!isSignedIn())
        return {};
    return environment()->authClient().authState().session()->user.email;
}

QImage HomeView::avatar() const
{
    // Without a URL the image is null, even if the loader still holds an older picture.
    return m_avatar && m_avatarUrl ? m_avatar->image() : QImage();
}

bool HomeView::hasAvatar() const
{
    return !avatar().isNull();
}

void HomeView::authStateChanged()
{
    std::optional<QUrl> url;
    if (isSignedIn())
        url = accountAvatarUrl(environment()->authClient().authState().session()->user);
    m_avatarUrl = url;
    if (m_avatar)
        m_avatar->setUrl(url);
    emit accountChanged();
    emit avatarChanged();
    // A waiting request ends silently once signed in. If the state is logged out, the sheet opens
    // on the next event-loop turn. Any other state keeps waiting.
    if (m_signInWaiting && isSignedIn()) {
        m_signInWaiting = false;
    } else if (m_signInWaiting && signedOut()) {
        // On the next turn: the start-up's automatic sign-in, when one is
        // configured, begins right after a restore that found nothing.
        QMetaObject::invokeMethod(this, &HomeView::openWaitingSignIn, Qt::QueuedConnection);
    }
}

bool HomeView::signedOut() const
{
    return environment()->authClient().authState().kind() == AuthState::Kind::LoggedOut;
}

void HomeView::openWaitingSignIn()
{
    // Checked again because the sign-in state can change before the queued call runs.
    if (!m_signInWaiting || !signedOut())
        return;
    m_signInWaiting = false;
    setShowLoginSheet(true);
}

bool HomeView::showsNowPlayingBar() const
{
    return m_showsNowPlayingBar;
}

void HomeView::setTonesDrawerInset(qreal inset)
{
    inset = std::max<qreal>(inset, 0);
    // Both sides are shifted by 1 because qFuzzyCompare cannot compare a value with 0. For
    // example, 0 and 0 become 1 and 1, which compare equal.
    if (qFuzzyCompare(inset + 1, m_tonesDrawerInset + 1))
        return;
    m_tonesDrawerInset = inset;
    emit nowPlayingInsetChanged();
}

qreal HomeView::nowPlayingTrailingInset() const
{
    // A drawer only stands over the tone browser; a stale report from a
    // browser that is gone never moves the bar.
    return selectedTab() == AppTab::Tones ? m_tonesDrawerInset : 0;
}

void HomeView::setDetailScreenFrame(const QRectF &frame)
{
    if (frame == m_detailScreenFrame)
        return;
    m_detailScreenFrame = frame;
    emit nowPlayingInsetChanged();
}

void HomeView::setFloatingPanelFrame(const QRectF &frame)
{
    if (frame == m_floatingPanelFrame)
        return;
    m_floatingPanelFrame = frame;
    emit nowPlayingInsetChanged();
}

qreal HomeView::nowPlayingLift() const
{
    if (!m_showsNowPlayingBar)
        return 0;
    const QRectF rest = NowPlayingBar::restFrame(m_detailScreenFrame, nowPlayingTrailingInset());
    // Past the middle of the column the bar would stand over what it is
    // there to leave visible: it stays at rest then.
    return NowPlayingBar::liftClearOf(rest, m_floatingPanelFrame, m_detailScreenFrame.height() / 2);
}

qreal HomeView::tonesBottomInset() const
{
    // The list below leaves room for the bar's height plus its lift; there is no inset while the
    // bar is hidden.
    return m_showsNowPlayingBar ? NowPlayingBar::restingHeight + nowPlayingLift() : 0;
}

void HomeView::updateNowPlayingBar()
{
    // Shown only once the view has started, on the Tones tab, with the amp's tone loaded.
    const bool shows = isStarted() && selectedTab() == AppTab::Tones
        && environment()->ble().state().amp == AmpViewState::Loaded;
    if (shows == m_showsNowPlayingBar)
        return;
    m_showsNowPlayingBar = shows;
    emit showsNowPlayingBarChanged();
    emit nowPlayingInsetChanged();
}

void HomeView::requestSignIn()
{
    // Ignored while signed in or while the sheet is already up. While sign-in is neither done nor
    // known to be logged out, the request waits for authStateChanged().
    if (!canSignIn() || m_showLoginSheet)
        return;
    if (signedOut())
        setShowLoginSheet(true);
    else
        m_signInWaiting = true;
}

void HomeView::loginSheetClosed()
{
    setShowLoginSheet(false);
}

void HomeView::setShowLoginSheet(bool show)
{
    if (m_showLoginSheet == show)
        return;
    m_showLoginSheet = show;
    emit showLoginSheetChanged();
}

void HomeView::welcomeTipsClosed()
{
    // Stored as seen even when the tips were not showing.
    environment()->settings().setHasSeenWelcomeTips(true);
    if (m_showWelcomeTips) {
        m_showWelcomeTips = false;
        emit showWelcomeTipsChanged();
    }
}

void HomeView::logOut()
{
    if (AuthClient &auth = environment()->authClient(); auth.isLoggedIn())
        auth.logout();
}
