// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesView.h"

#include "AuthClient.h"
#include "BrowserLogging.h"
#include "TonesStore.h"
#include "UserToneListModel.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"

TonesView::TonesView(QObject *parent)
    : ViewModel(parent)
    , m_userTones(new UserToneListModel(nullptr, UserToneListModel::Query::All, this))
    , m_favoritedUserTones(new UserToneListModel(nullptr, UserToneListModel::Query::Favorites, this))
{
    connect(this, &TonesView::selectedToneIdChanged, this, &TonesView::updateDrawerInset);
    connect(this, &TonesView::selectedUserToneChanged, this, &TonesView::updateDrawerInset);
}

TonesView::~TonesView()
{
    // The screen goes: the store outlives it, its pending work does not.
    if (m_store)
        m_store->cancelTasks();
}

QVariant TonesView::selectedTone() const
{
    if (!m_store || !m_store->selectedTone())
        return {};
    return QVariant::fromValue(*m_store->selectedTone());
}

QVariant TonesView::selectedUserToneVariant() const
{
    return m_selectedUserTone ? QVariant::fromValue(*m_selectedUserTone) : QVariant();
}

void TonesView::appear()
{
    m_userTones->setStore(&environment()->userToneStore());
    m_favoritedUserTones->setStore(&environment()->userToneStore());
    m_store = &environment()->tonesStore();
    m_auth = &environment()->authClient();
    // A tone selected before the screen was built (the tab left with its
    // drawer open) opens its drawer again: what QML bound before this ran
    // hears of it, so drawer and selection agree.
    storeSelectedToneChanged();

    connect(m_store, &TonesStore::selectedToneChanged, this, &TonesView::storeSelectedToneChanged);
    connect(m_auth, &AuthClient::authStateChanged, this, &TonesView::authStateChanged);
    connect(&environment()->userToneStore(), &UserToneStore::changed, this, &TonesView::savedTonesChanged);

    if (m_store->pageCache().isEmpty() && m_store->tones().isEmpty())
        m_store->loadFirstPage();
}

void TonesView::storeSelectedToneChanged()
{
    const auto &selected = m_store->selectedTone();
    const std::optional<QString> id = selected ? std::optional(selected->id) : std::nullopt;
    if (id != m_selectedToneId) {
        m_selectedToneId = id;
        // Only one drawer at a time: a cloud tone replaces a saved one.
        if (id)
            setSelectedUserTone(std::nullopt);
        emit selectedToneIdChanged();
    }
    emit selectedToneChanged();
}

void TonesView::authStateChanged()
{
    // The per-account sources belong to the account that loaded them.
    m_store->accountChanged();
    if (!m_auth->isLoggedIn())
        return;
    if (m_store->source() == ToneSource::Browse && m_store->tones().isEmpty())
        m_store->loadFirstPage();
}

void TonesView::showUserToneInfo(const UserTone &tone)
{
    m_switchingDrawer = true;
    if (m_store)
        m_store->clearSelection();
    m_switchingDrawer = false;
    if (m_selectedUserTone && m_selectedUserTone->id == tone.id)
        setSelectedUserTone(std::nullopt);
    else
        setSelectedUserTone(tone);
    updateDrawerInset();
}

void TonesView::showUserToneInfo(const QVariant &tone)
{
    if (tone.canConvert<UserTone>())
        showUserToneInfo(tone.value<UserTone>());
}

void TonesView::showUserToneInfoById(const QString &id)
{
    if (const std::optional<UserTone> tone = environment()->userToneStore().tone(QUuid::fromString(id)))
        showUserToneInfo(*tone);
}

void TonesView::closeDrawer()
{
    if (m_store)
        m_store->clearSelection();
}

void TonesView::closeUserToneDrawer()
{
    setSelectedUserTone(std::nullopt);
}

bool TonesView::closeOpenDrawer()
{
    if (showsCloudDrawer()) {
        closeDrawer();
        return true;
    }
    if (showsUserToneDrawer()) {
        closeUserToneDrawer();
        return true;
    }
    return false;
}

void TonesView::savedTonesChanged()
{
    if (!m_selectedUserTone)
        return;
    // A drawer never shows a record that is gone (deleted in the manager
    // beside it, say): it closes as its close button would close it.
    setSelectedUserTone(environment()->userToneStore().tone(m_selectedUserTone->id));
}

void TonesView::setSelectedUserTone(std::optional<UserTone> tone)
{
    if (tone == m_selectedUserTone)
        return;
    m_selectedUserTone = std::move(tone);
    emit selectedUserToneChanged();
}

void TonesView::updateDrawerInset()
{
    if (m_switchingDrawer)
        return;
    const qreal inset = showsCloudDrawer() || showsUserToneDrawer() ? kDrawerWidth : 0;
    if (inset == m_drawerInset)
        return;
    m_drawerInset = inset;
    emit drawerInsetChanged();
}
