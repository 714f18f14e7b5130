// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ViewEnvironment.h"

#include <QPointer>
#include <QQmlEngine>

namespace {

// The engine keeps a guarded pointer to its environment under this name.
constexpr auto environmentProperty = "_ampwrightViewEnvironment";

} // namespace

// Only the references are copied from `services`, so every service must outlive this environment.
// The theme is built on the settings and the starting colour scheme.
ViewEnvironment::ViewEnvironment(const ViewServices &services, ColorScheme scheme, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_theme(&services.settings, scheme)
{
}

ViewEnvironment::~ViewEnvironment() = default;

void ViewEnvironment::setSelectedTab(SelectedTabKey *tab)
{
    // Setting the same tab again returns early, so `selectedTabChanged` fires only on a real
    // change.
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    emit selectedTabChanged();
}

void ViewEnvironment::install(QQmlEngine &engine)
{
    // A QPointer is stored rather than a raw pointer, so if this environment is destroyed before
    // the engine, `of()` gives null instead of a dangling pointer.
    engine.setProperty(environmentProperty, QVariant::fromValue(QPointer<ViewEnvironment>(this)));
}

ViewEnvironment *ViewEnvironment::of(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    // An engine with nothing installed holds no such property, and the empty QPointer this
    // converts to yields null.
    return engine->property(environmentProperty).value<QPointer<ViewEnvironment>>().data();
}
