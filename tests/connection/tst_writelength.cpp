// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavWriteLength.h"

#include <QTest>

#include <optional>

// How long one write to the amp may be: from the link's ATT MTU to the
// platform's maximum, and from that and the amp model's cap to one piece.
class TestWriteLength : public QObject
{
    Q_OBJECT

private slots:
    void maximumFromMtu_data();
    void maximumFromMtu();
    void pieceSize_data();
    void pieceSize();
    void mtuToPiece_data();
    void mtuToPiece();
};

// Rows expect the ATT MTU less its 3-byte write header, held between 20 and 512: 185 gives 182, 24
// gives 21, and 515 or more gives 512.
void TestWriteLength::maximumFromMtu_data()
{
    QTest::addColumn<int>("mtu");
    QTest::addColumn<int>("expected");
    // An unknown MTU, reported as -1 or 0, yields the 20 bytes of a minimum 23-byte link, as does
    // an MTU below that minimum.
    QTest::newRow("unknown (-1)") << -1 << 20;
    QTest::newRow("unknown (0)") << 0 << 20;
    QTest::newRow("below the minimum") << 22 << 20;
    QTest::newRow("minimum link") << 23 << 20;
    QTest::newRow("one above") << 24 << 21;
    QTest::newRow("common 185") << 185 << 182;
    QTest::newRow("common 247") << 247 << 244;
    QTest::newRow("attribute limit reached") << 515 << 512;
    QTest::newRow("largest MTU capped") << 517 << 512;
    QTest::newRow("nonsense MTU capped") << 70000 << 512;
}

void TestWriteLength::maximumFromMtu()
{
    QFETCH(int, mtu);
    QFETCH(int, expected);
    QCOMPARE(ZozavWriteLength::withoutResponse(mtu), expected);
}

// Rows expect the platform maximum, lowered to the model's cap when there is one, and raised to 1
// when the result is 0 or negative.
void TestWriteLength::pieceSize_data()
{
    QTest::addColumn<int>("platformMaximum");
    QTest::addColumn<bool>("capped");
    QTest::addColumn<int>("modelMaximum");
    QTest::addColumn<int>("expected");
    QTest::newRow("Zozav 40, 182") << 182 << false << 0 << 182;
    QTest::newRow("Zozav 2, 182") << 182 << true << 100 << 100;
    QTest::newRow("Zozav 2, exactly 100") << 100 << true << 100 << 100;
    QTest::newRow("Zozav 2, minimum link") << 20 << true << 100 << 20;
    QTest::newRow("platform says 0") << 0 << false << 0 << 1;
    QTest::newRow("platform says 0, capped") << 0 << true << 100 << 1;
    QTest::newRow("platform negative") << -7 << false << 0 << 1;
    QTest::newRow("cap of 0 still writes") << 182 << true << 0 << 1;
}

void TestWriteLength::pieceSize()
{
    QFETCH(int, platformMaximum);
    QFETCH(bool, capped);
    QFETCH(int, modelMaximum);
    QFETCH(int, expected);
    // An uncapped row passes nullopt, so its modelMaximum of 0 is never read.
    const std::optional<int> cap = capped ? std::optional<int>(modelMaximum) : std::nullopt;
    QCOMPARE(ZozavWriteLength::pieceSize(platformMaximum, cap), expected);
}

// Both steps chained, with the Zozav 2 rows capped at 100: MTU 185 gives 182 and then 100, MTU 103
// gives exactly 100, and MTU 102 gives 99, under the cap.
void TestWriteLength::mtuToPiece_data()
{
    QTest::addColumn<int>("mtu");
    QTest::addColumn<bool>("zozav2");
    QTest::addColumn<int>("expected");
    // With an unknown MTU both models land on 20, below the Zozav 2 cap.
    QTest::newRow("unknown MTU, Zozav 2") << -1 << true << 20;
    QTest::newRow("unknown MTU, other model") << -1 << false << 20;
    QTest::newRow("MTU 185, Zozav 2") << 185 << true << 100;
    QTest::newRow("MTU 185, other model") << 185 << false << 182;
    QTest::newRow("MTU 103, Zozav 2") << 103 << true << 100;
    QTest::newRow("MTU 102, Zozav 2") << 102 << true << 99;
    QTest::newRow("MTU 517, other model") << 517 << false << 512;
}

void TestWriteLength::mtuToPiece()
{
    QFETCH(int, mtu);
    QFETCH(bool, zozav2);
    QFETCH(int, expected);
    const std::optional<int> cap = zozav2 ? std::optional<int>(100) : std::nullopt;
    QCOMPARE(ZozavWriteLength::pieceSize(ZozavWriteLength::withoutResponse(mtu), cap), expected);
}

QTEST_GUILESS_MAIN(TestWriteLength)
#include "tst_writelength.moc"
