// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SelectedTabKey.h"

SelectedTabKey::SelectedTabKey(QObject *parent)
    : QObject(parent)
{
}

SelectedTabKey::SelectedTabKey(AppTab::Value initial, QObject *parent)
    : QObject(parent)
    , m_bound(true)
    , m_tab(initial)
{
}

void SelectedTabKey::setTab(AppTab::Value tab)
{
    // An unbound key always keeps its default tab, Amp, because m_bound is set only by the second
    // constructor and never changes later.
    if (!m_bound || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
}
