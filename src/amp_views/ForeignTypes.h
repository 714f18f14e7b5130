// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ObservableSettings.h"

#include <QObject>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>

// Types of the libraries below the views that QML reads as properties of
// the view environment.
struct ObservableSettingsForeign
{
    Q_GADGET
    QML_FOREIGN(ObservableSettings)
    QML_ANONYMOUS
};
