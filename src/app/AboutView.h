// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QString>

// The About sheet: the application's icon, name, version and build, and
// what it is for; "OK" (or Return) closes it.
class AboutView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AboutModel)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(QString versionLine READ versionLine CONSTANT)
    Q_PROPERTY(QString descriptionText READ descriptionText CONSTANT)

public:
    explicit AboutView(QObject *parent = nullptr);

    static QString productName() { return tr("Ampwright"); }
    // "Version 0.4.0 (—)".
    static QString versionLine();
    static QString descriptionText() { return tr("Control your Zozav amps from Linux."); }

    Q_INVOKABLE void dismiss() { emit dismissRequested(); }

signals:
    void dismissRequested();
};
