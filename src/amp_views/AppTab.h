// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The main window's two tabs.  QML reads them as `AppTab.Amp` and
// `AppTab.Tones`.
namespace AppTab {
Q_NAMESPACE
QML_ELEMENT

enum Value {
    Amp, // the amp board of the connected amp
    Tones, // the tone browser
};
Q_ENUM_NS(Value)

} // namespace AppTab
