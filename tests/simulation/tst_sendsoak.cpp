// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A short soak of whole-tone sends against each simulated amp model: with
// faults on the link no send hangs or ends wrong and the board always shows
// the amp's tone, and on a clean link every send arrives.  The long run is bench/soak_send.
#include "ToneSendSoak.h"

#include <QtTest>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(ZozavAmpModel)

class TestSendSoak : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noSendHangsOrEndsWrong_data();
    void noSendHangsOrEndsWrong();
};

void TestSendSoak::initTestCase()
{
    // What the manager drops on a faulty link is everyday noise here.
    QLoggingCategory::setFilterRules(u"ampwright.*.info=false\nampwright.*.warning=false"_s);
}

void TestSendSoak::noSendHangsOrEndsWrong_data()
{
    QTest::addColumn<ZozavAmpModel>("model");
    QTest::addColumn<bool>("faults");
    for (const ZozavAmpModel model :
        { ZozavAmpModel::Zozav2, ZozavAmpModel::ZozavGO, ZozavAmpModel::Zozav40 }) {
        const QByteArray name = zozavAmpModelDisplayText(model).toUtf8();
        QTest::addRow("%s, faulty link", name.constData()) << model << true;
        QTest::addRow("%s, clean link", name.constData()) << model << false;
    }
}

void TestSendSoak::noSendHangsOrEndsWrong()
{
    QFETCH(ZozavAmpModel, model);
    QFETCH(bool, faults);
    ToneSendSoak::Options options;
    options.model = model;
    options.sends = 36;
    options.seed = 11;
    options.faults = faults;
    // Enough faults that a few dozen sends meet every kind.
    options.faultRate = 0.1;
    options.disconnectRate = 0.05;
    const ToneSendSoak::Report report = ToneSendSoak::run(options);
    const QByteArray table
        = (report.table() + (report.unexpected + report.boardExamples).join(u'\n')).toUtf8();

    int total = 0;
    for (const int count : report.counts)
        total += count;
    QVERIFY2(total == options.sends, table.constData());
    QVERIFY2(report.count(ToneSendSoak::Outcome::hung) == 0, table.constData());
    QVERIFY2(report.count(ToneSendSoak::Outcome::wrong) == 0, table.constData());
    QVERIFY2(report.boardDiffers == 0, table.constData());
    const int sent = report.count(ToneSendSoak::Outcome::sent);
    QVERIFY2(faults ? sent > options.sends / 2 : sent == options.sends, table.constData());
    QVERIFY2(report.unseenWrongs == 0, table.constData());
}

QTEST_GUILESS_MAIN(TestSendSoak)
#include "tst_sendsoak.moc"
