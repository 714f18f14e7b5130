// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The recent tones: newest first, each tone once, at most 50 after a
// recording, as a list model that keeps the model contract.
#include "RecentTones.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// The asserts below show the reference's id becoming "cloud-" plus the cloud id. Name, picture
// address and creator are filled so the role test has values to read.
ToneReference cloudReference(const QString &cloudId, const QString &name = {})
{
    CloudTone tone;
    tone.id = cloudId;
    tone.name = name.isEmpty() ? QStringLiteral("Cloud ") + cloudId : name;
    tone.imageUrl = QStringLiteral("https://img.test/%1.png").arg(cloudId);
    tone.creator.userprofile.fullName = QStringLiteral("Ada Strummer");
    return ToneReference::fromCloudTone(tone, ZozavTonePayload {});
}

// Gives ids "local-n" with no picture address and no creator, as a saved tone.
ToneReference localReference(int n)
{
    ToneReference reference;
    reference.id = QStringLiteral("local-%1").arg(n);
    reference.name = QStringLiteral("Saved %1").arg(n);
    return reference;
}

// Lists the ids in model order, newest first.
QStringList ids(const RecentTones &recent)
{
    QStringList result;
    for (const ToneReference &item : recent.items())
        result.append(item.id);
    return result;
}

// Element 0 is "cloud-0", so in the model it is the newest and "cloud-<count-1>" the oldest.
QList<ToneReference> numbered(int count)
{
    QList<ToneReference> list;
    for (int i = 0; i < count; ++i)
        list.append(cloudReference(QString::number(i)));
    return list;
}

} // namespace

class TestRecentTones : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void recordingKeepsTheContract()
    {
        RecentTones recent;
        // Checks every signal and row change the model emits against the item-model contract,
        // failing the test on any breach.
        QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QSignalSpy changed(&recent, &RecentTones::itemsChanged);

        recent.record(cloudReference("a"));
        recent.record(localReference(1));
        recent.record(cloudReference("b"));
        QCOMPARE(ids(recent), (QStringList { "cloud-b", "local-1", "cloud-a" }));

        // Again: moved to the front, the length unchanged.
        changed.clear();
        recent.record(cloudReference("a", QStringLiteral("Renamed")));
        QCOMPARE(ids(recent), (QStringList { "cloud-a", "cloud-b", "local-1" }));
        QCOMPARE(recent.items().first().name, QStringLiteral("Renamed"));
        // A repeat is a removal from its old row followed by an insertion at row 0, so two signals
        // fire for one call.
        QCOMPARE(changed.count(), 2); // removal and insertion

        // 3 + 60 records would make 63. The cap keeps the newest 50, cloud-59 down to cloud-10, so
        // the three earlier tones and cloud-0 to cloud-9 are dropped.
        for (int i = 0; i < 60; ++i)
            recent.record(cloudReference(QString::number(i)));
        QCOMPARE(recent.rowCount(), 50);
        QCOMPARE(recent.items().first().id, QStringLiteral("cloud-59"));
        QCOMPARE(recent.items().last().id, QStringLiteral("cloud-10"));

        // `setItems` stores all 60 untrimmed. The next `record` drops only the oldest, cloud-59,
        // and adds one, so the count stays 60.
        recent.setItems(numbered(60));
        recent.record(cloudReference("new"));
        QCOMPARE(recent.rowCount(), 60); // one dropped, one added
        QCOMPARE(recent.items().first().id, QStringLiteral("cloud-new"));
        QCOMPARE(recent.items().last().id, QStringLiteral("cloud-58"));
    }

    void fiftyFirstDropsTheOldest()
    {
        RecentTones recent;
        recent.setItems(numbered(50));
        QSignalSpy removed(&recent, &QAbstractItemModel::rowsRemoved);
        recent.record(cloudReference("x"));
        QCOMPARE(recent.count(), 50);
        QCOMPARE(removed.count(), 1);
        // Argument 1 of rowsRemoved is the first removed row. It is 50 because the new tone is
        // inserted at row 0 first, pushing cloud-49 from row 49 to row 50.
        QCOMPARE(removed.first().at(1).toInt(), 50);
        QVERIFY(!ids(recent).contains(QStringLiteral("cloud-49")));
    }

    void settingTheSameIdsStoresSilently()
    {
        RecentTones recent;
        QAbstractItemModelTester tester(&recent, QAbstractItemModelTester::FailureReportingMode::QtTest);
        recent.setItems({ cloudReference("a"), cloudReference("b") });
        QSignalSpy changed(&recent, &RecentTones::itemsChanged);
        QSignalSpy reset(&recent, &QAbstractItemModel::modelReset);

        // Same ids in the same order: the new name is stored with neither itemsChanged nor a model
        // reset.
        recent.setItems({ cloudReference("a", QStringLiteral("New name")), cloudReference("b") });
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 0);
        QCOMPARE(recent.items().first().name, QStringLiteral("New name"));

        // A new order is a change, reported as one reset and one itemsChanged.
        recent.setItems({ cloudReference("b"), cloudReference("a") });
        QCOMPARE(changed.count(), 1);
        QCOMPARE(reset.count(), 1);
        // Emptying the list is also a change, raising the count to 2.
        recent.setItems({});
        QCOMPARE(changed.count(), 2);
        QCOMPARE(recent.rowCount(), 0);
    }

    void cloudTonesSkipSavedOnes()
    {
        RecentTones recent;
        recent.record(cloudReference("a"));
        recent.record(localReference(7));
        recent.record(cloudReference("b"));
        // Only cloud references appear, newest first, under their cloud ids ("b", not "cloud-b").
        const QList<CloudTone> tones = recent.recentCloudTones();
        QCOMPARE(tones.size(), 2);
        QCOMPARE(tones.at(0).id, QStringLiteral("b"));
        QCOMPARE(tones.at(1).id, QStringLiteral("a"));
    }

    void rolesDescribeTheTone()
    {
        RecentTones recent;
        recent.record(localReference(3));
        recent.record(cloudReference("c1", QStringLiteral("Glass Echo")));
        // Row 0 is the tone recorded last, the cloud one.
        const QModelIndex cloud = recent.index(0);
        const QModelIndex saved = recent.index(1);
        QCOMPARE(cloud.data(RecentTones::NameRole).toString(), QStringLiteral("Glass Echo"));
        QCOMPARE(cloud.data(Qt::DisplayRole).toString(), QStringLiteral("Glass Echo"));
        QCOMPARE(cloud.data(RecentTones::ToneIdRole).toString(), QStringLiteral("cloud-c1"));
        QCOMPARE(cloud.data(RecentTones::CreatorNameRole).toString(), QStringLiteral("Ada Strummer"));
        QCOMPARE(
            cloud.data(RecentTones::ImageAddressRole).toString(), QStringLiteral("https://img.test/c1.png"));
        QCOMPARE(cloud.data(RecentTones::IsCloudToneRole).toBool(), true);
        QCOMPARE(saved.data(RecentTones::IsCloudToneRole).toBool(), false);
        QCOMPARE(saved.data(RecentTones::ImageAddressRole).toString(), QString());
        // `localReference` sets no gain category, so this is what an unset one reads as.
        QCOMPARE(saved.data(RecentTones::GainCategoryRole).toString(), QStringLiteral("clean"));
        // QML reads the id under the role name "toneId".
        QVERIFY(recent.roleNames().values().contains("toneId"));
    }
};

QTEST_GUILESS_MAIN(TestRecentTones)
#include "tst_recenttones.moc"
