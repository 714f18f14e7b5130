// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AppTab.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The main window's selected tab as the views reach it through their
// environment.  The main window's home view plugs in a bound one, whose tab
// it shows; a view outside a main window (a drawer in a test, the floating
// panel) gets the environment's unbound one, which reads `Amp` and ignores
// writes, so "Play & Edit" there only plays.
class SelectedTabKey : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The main window owns the selected tab.")
    Q_PROPERTY(AppTab::Value tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(bool bound READ isBound CONSTANT)

public:
    // Unbound: no main window behind it.
    explicit SelectedTabKey(QObject *parent = nullptr);
    // Bound to a main window whose tab starts as `initial`.
    explicit SelectedTabKey(AppTab::Value initial, QObject *parent = nullptr);

    bool isBound() const { return m_bound; }
    AppTab::Value tab() const { return m_tab; }
    // Notifies only on a real change; does nothing when unbound.
    void setTab(AppTab::Value tab);

signals:
    void tabChanged();

private:
    bool m_bound = false;
    AppTab::Value m_tab = AppTab::Amp;
};
