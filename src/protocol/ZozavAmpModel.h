#pragma once

#include <QString>

// The amp models that Ampwright tells apart.  The model selects how tone
// bodies are read and how tones are uploaded (ZozavAmpStrategy).
enum class ZozavAmpModel {
    zozav40,
    zozav2,
    zozavGO,
    unknown,
};

// "Zozav 40", "Zozav 2", "Zozav GO" or "unknown".
QString zozavAmpModelDisplayText(ZozavAmpModel model);

// The model named by a device name: the name is lower-cased, then "zozav 2"
// gives zozav2, "zozav go" zozavGO, "zozav 40" or "zozav40" zozav40 (tested in
// that order); any other name gives unknown.
ZozavAmpModel zozavAmpModelFromName(const QString &name);
