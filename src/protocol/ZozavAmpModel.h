// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>

// The amp models that Ampwright tells apart.  The model selects how tone
// bodies are read and how tones are uploaded (ZozavAmpStrategy).  The enum
// sits in a namespace of its own only so that the meta-object system, and
// with it QML, can read its keys; the code names it ZozavAmpModel.
namespace ZozavAmpModelEnum {
Q_NAMESPACE

enum class ZozavAmpModel {
    Zozav40,
    Zozav2,
    ZozavGO,
    Unknown,
};
Q_ENUM_NS(ZozavAmpModel)

} // namespace ZozavAmpModelEnum

using ZozavAmpModel = ZozavAmpModelEnum::ZozavAmpModel;

// "Zozav 40", "Zozav 2", "Zozav GO" or "unknown".
QString zozavAmpModelDisplayText(ZozavAmpModel model);

// The model named by a device name: the name is lower-cased, then "zozav 2"
// gives Zozav2, "zozav go" ZozavGO, "zozav 40" or "zozav40" Zozav40 (tested in
// that order); any other name gives Unknown.
ZozavAmpModel zozavAmpModelFromName(const QString &name);
