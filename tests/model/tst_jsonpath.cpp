// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A JSON path is written out as the decoders' failure texts name places.
#include "JsonPath.h"

#include <QTest>

class TestJsonPath : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenOut()
    {
        const JsonPath root(QStringLiteral("$"));
        QCOMPARE(root.toString(), QStringLiteral("$"));
        QCOMPARE(root.key("name").toString(), QStringLiteral("$.name"));
        QCOMPARE(root.index(0).toString(), QStringLiteral("$[0]"));

        const JsonPath tone = root.index(12);
        const JsonPath creator = tone.key("creator");
        const JsonPath profile = creator.key("userprofile");
        QCOMPARE(profile.key("followed").toString(), QStringLiteral("$[12].creator.userprofile.followed"));
        const JsonPath scene = tone.key("preset_scene");
        QCOMPARE(scene.index(3).toString(), QStringLiteral("$[12].preset_scene[3]"));
        const JsonPath nested = root.index(1);
        QCOMPARE(nested.index(2).toString(), QStringLiteral("$[1][2]"));

        // Another root name, and a step handed on by copy.
        const JsonPath named(QStringLiteral("tone"));
        const JsonPath step = named.key("version");
        const JsonPath copy = step;
        QCOMPARE(copy.key("minor").toString(), QStringLiteral("tone.version.minor"));
    }
};

QTEST_GUILESS_MAIN(TestJsonPath)
#include "tst_jsonpath.moc"
