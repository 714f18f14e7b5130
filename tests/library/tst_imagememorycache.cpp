// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The artwork's memory cache: bounded in number and in bytes, the least
// recently used picture going first.
#include "ImageMemoryCache.h"

#include <QTest>

namespace {

// A picture of `bytes` bytes (32-bit pixels, one row).
QImage pictureOf(int bytes)
{
    // Format_ARGB32 takes four bytes a pixel, so a single row `bytes / 4` wide makes the image's
    // own size match the byte counts in the rows below. For example, "+big:1004" gives 251 pixels,
    // 1004 bytes.
    QImage image(bytes / 4, 1, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    return image;
}

} // namespace

class TestImageMemoryCache : public QObject
{
    Q_OBJECT

private slots:
    // Each step is "+key:bytes" (insert) or "?key" (look up); the cache
    // holds at most 3 pictures and 1000 bytes.
    void bounds_data()
    {
        QTest::addColumn<QStringList>("steps");
        // Compared with `keys()` as a whole, so the order is checked as well as which keys
        // survive.
        QTest::addColumn<QStringList>("held"); // most recent first
        QTest::addColumn<qint64>("bytes");
        QTest::newRow("within both bounds")
            << QStringList { "+a:400", "+b:400" } << QStringList { "b", "a" } << qint64(800);
        QTest::newRow("bytes evict the oldest")
            << QStringList { "+a:400", "+b:400", "+c:400" } << QStringList { "c", "b" } << qint64(800);
        // 300 + 300 + 300 + 900 = 1800 bytes. Dropping a, then b, then c brings it to 900, so only
        // d remains.
        QTest::newRow("a large one evicts several")
            << QStringList { "+a:300", "+b:300", "+c:300", "+d:900" } << QStringList { "d" } << qint64(900);
        QTest::newRow("a look-up keeps a picture")
            << QStringList { "+a:400", "+b:400", "?a", "+c:400" } << QStringList { "c", "a" } << qint64(800);
        QTest::newRow("count evicts small pictures")
            << QStringList { "+a:4", "+b:4", "+c:4", "+d:4" } << QStringList { "d", "c", "b" } << qint64(12);
        // 1004 is over the 1000-byte budget on its own, so the insert is refused and a stays where
        // it was.
        QTest::newRow("larger than the budget is not kept")
            << QStringList { "+a:400", "+big:1004" } << QStringList { "a" } << qint64(400);
        QTest::newRow("exactly the budget")
            << QStringList { "+a:400", "+all:1000" } << QStringList { "all" } << qint64(1000);
        // a:400 and b:400 make 800. Re-inserting a at 200 makes 600 and moves a to the front.
        // c:400 then makes exactly 1000 with 3 pictures, so nothing goes.
        QTest::newRow("replacing a key counts its new size") << QStringList { "+a:400", "+b:400", "+a:200",
            "+c:400" } << QStringList { "c", "a", "b" } << qint64(1000);
        QTest::newRow("a miss changes nothing")
            << QStringList { "+a:400", "+b:400", "?z", "+c:400" } << QStringList { "c", "b" } << qint64(800);
    }

    void bounds()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, held);
        QFETCH(qint64, bytes);
        ImageMemoryCache cache(3, 1000);
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith(u'+')) {
                const QStringList parts = step.mid(1).split(u':');
                cache.insert(parts.at(0), pictureOf(parts.at(1).toInt()));
            } else {
                (void)cache.object(step.mid(1));
            }
            // The bounds are checked after every step, so an overflow that eviction later repairs
            // still fails the row.
            QVERIFY(cache.count() <= cache.maximumCount());
            QVERIFY(cache.totalBytes() <= cache.maximumBytes());
        }
        QCOMPARE(cache.keys(), held);
        QCOMPARE(cache.totalBytes(), bytes);
        for (const QString &key : std::as_const(held)) {
            // The look-ups come after the key order is compared, because `object()` may reorder
            // the keys.
            QVERIFY(cache.contains(key));
            QVERIFY(cache.object(key));
        }
        cache.clear();
        QCOMPARE(cache.count(), 0);
        QCOMPARE(cache.totalBytes(), 0);
        // Every row expects at least one key, so `first()` is there to ask for after the clear.
        QVERIFY(!cache.object(held.first()));
    }
};

QTEST_GUILESS_MAIN(TestImageMemoryCache)
#include "tst_imagememorycache.moc"
