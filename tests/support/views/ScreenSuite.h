// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The set-up every screen suite shares: each test function runs once per
// appearance (the global rows of ScreenAppearance), views are drawn by the
// software scene graph, and a QML warning fails the test.  A suite derives
// from it and adds its test functions as private slots.

#include "ScreenAppearance.h"
#include "ViewHarness.h"

#include <QObject>

class ScreenSuite : public QObject
{
    Q_OBJECT

public:
    explicit ScreenSuite(ScreenAppearance::Themes themes = ScreenAppearance::DefaultTheme)
        : m_themes(themes)
    {
    }

private slots:
    void initTestCase_data() { ScreenAppearance::addRows(m_themes); }
    void initTestCase() { ViewHarness::useSoftwareSceneGraph(); }
    void init() { ViewHarness::failOnWarnings(); }

private:
    ScreenAppearance::Themes m_themes;
};
