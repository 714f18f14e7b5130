// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AboutView.h"

#include "AppVersion.h"

AboutView::AboutView(QObject *parent)
    : ViewModel(parent)
{
}

QString AboutView::versionLine()
{
    return tr("Version %1 (%2)").arg(appShortVersion(), appBuildNumber());
}
