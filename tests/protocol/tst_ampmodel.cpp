// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavAmpModel.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Registers ZozavAmpModel with the meta-type system so QTest can use it as a data column type and
// QFETCH can read it back.
Q_DECLARE_METATYPE(ZozavAmpModel)

class TestAmpModel : public QObject
{
    Q_OBJECT

private slots:
    void displayText_data();
    void displayText();
    void fromName_data();
    void fromName();
};

void TestAmpModel::displayText_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::addColumn<QString>("text");
    QTest::newRow("40") << ZozavAmpModel::Zozav40 << u"Zozav 40"_s;
    QTest::newRow("2") << ZozavAmpModel::Zozav2 << u"Zozav 2"_s;
    QTest::newRow("GO") << ZozavAmpModel::ZozavGO << u"Zozav GO"_s;
    // The Unknown value maps to the lowercase word "unknown", not to a "Zozav" name.
    QTest::newRow("unknown") << ZozavAmpModel::Unknown << u"unknown"_s;
}

void TestAmpModel::displayText()
{
    QFETCH(ZozavAmpModel, model);
    QFETCH(QString, text);
    QCOMPARE(zozavAmpModelDisplayText(model), text);
}

void TestAmpModel::fromName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::newRow("Zozav 2") << u"Zozav 2"_s << ZozavAmpModel::Zozav2;
    // Matching ignores case and accepts text after the model word, here a trailing code.
    QTest::newRow("Zozav GO in capitals") << u"ZOZAV GO 0A1B"_s << ZozavAmpModel::ZozavGO;
    QTest::newRow("Zozav 40 with a trailing space") << u"Zozav 40 "_s << ZozavAmpModel::Zozav40;
    // The model word may follow "Zozav" with no space, and other text may come before it.
    QTest::newRow("Zozav40 without a space") << u"My Zozav40"_s << ZozavAmpModel::Zozav40;
    // "zozav 2" is tested first, so a 20 reads as a Zozav 2.
    QTest::newRow("Zozav 20") << u"Zozav 20"_s << ZozavAmpModel::Zozav2;
    // A name with the family word but no known model word gives Unknown, as does the null string
    // below.
    QTest::newRow("other model word") << u"Zozav Mini"_s << ZozavAmpModel::Unknown;
    QTest::newRow("empty") << QString() << ZozavAmpModel::Unknown;
}

void TestAmpModel::fromName()
{
    QFETCH(QString, name);
    QFETCH(ZozavAmpModel, model);
    QCOMPARE(zozavAmpModelFromName(name), model);
}

QTEST_GUILESS_MAIN(TestAmpModel)
#include "tst_ampmodel.moc"
