// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "APILogStore.h"
#include "APILogStoreShapeSummary.h"
#include "AppSettings.h"
#include "HostileReplyServer.h"
#include "JsonBudget.h"
#include "ManualClock.h"
#include "TestSettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A POST answered with JSON, as the sign-in sends it.
APILogStore::Entry signInEntry()
{
    // Context is source, operation and auth state; no auth state here, which the line writes as
    // n/a.
    APILogStore::Entry entry;
    entry.context = { QStringLiteral("auth"), QStringLiteral("login.signin"), std::nullopt };
    entry.request.method = "POST";
    // The query in this URL must not reach the line: only host and path are written.
    entry.request.url = QUrl(QStringLiteral("https://user.example.com/signin?auth_type=web&state=abc"));
    entry.request.contentType = QByteArray("application/json");
    // Only the body's length is kept, never its content.
    entry.request.bodyLength = 48;
    // 13:39:22.123 UTC, written in the line as 2026-12-05T13:39:22.123Z.
    entry.requestStartedAt = QDateTime(QDate(2026, 12, 5), QTime(13, 39, 22, 123), Qt::UTC);
    entry.durationMs = 412;
    entry.outcome = QStringLiteral("success");
    entry.response = APILogStore::Entry::Response { 200, QByteArray("application/json; charset=utf-8") };
    // 66 bytes; its string values are reported by type only, so the code and token text never
    // appear in the line.
    entry.responseData
        = QByteArray("{\"status\":1,\"data\":{\"redirect\":\"x://cb?code=secret\",\"token\":null}}");
    return entry;
}

// Reads a log file as lines. A file that cannot be opened gives no lines, a file not ending in a
// line feed gives one marker line so the comparison fails visibly, and otherwise the empty piece
// after the last line feed is dropped.
QStringList linesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (!bytes.endsWith('\n'))
        return { QStringLiteral("<no final line feed>") };
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    lines.removeLast();
    return lines;
}

// Creates or overwrites a file with one short line and sets its modification time, for the pruning
// tests.
void touch(const QString &path, const QDateTime &modified)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x\n");
    QVERIFY(file.flush()); // a later flush would move the date again
    QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
}

} // namespace

class TestAPILogStore : public QObject
{
    Q_OBJECT

private slots:
    void lineIsWrittenByteForByte()
    {
        ManualClock clock;
        // Only format is called on this store, so no file is expected under this folder.
        APILogStore store(clock, true, QStringLiteral("/unused"));
        // Fields in a fixed order; the space in the content type becomes an underscore, and the
        // shape lists object keys sorted, data before status, each value given as its JSON kind.
        QCOMPARE(store.format(signInEntry()),
            QStringLiteral("[2026-12-05T13:39:22.123Z] source=auth operation=login.signin"
                           " auth_state=n/a method=POST host=user.example.com path=/signin"
                           " status=200 outcome=success retries=0 duration_ms=412"
                           " request_bytes=48 response_bytes=66"
                           " request_content_type=application/json"
                           " response_content_type=application/json;_charset=utf-8"
                           " request_body=json response_body=json"
                           " response_shape={\"data\":{\"redirect\":string,\"token\":null},\"status\":number}"
                           " error=none"));
    }

    void placeholdersWithoutResponseOrBody()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        // A bare entry: no URL, body, content type or response.
        APILogStore::Entry entry;
        entry.context
            = { QStringLiteral("toneshare"), QStringLiteral("get_tones"), QStringLiteral("refreshed_first") };
        entry.requestStartedAt = QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC);
        entry.retries = 2;
        entry.outcome = QStringLiteral("transport_error");
        entry.errorDescription = QStringLiteral("Host unreachable: try again\nlater\r");
        // Missing values get placeholders: method GET, host and path ?, status -, counts 0, none
        // for types and bodies, empty for the shape; in the error, spaces become underscores and
        // the line feed and carriage return become \n and \r.
        QCOMPARE(store.format(entry),
            QStringLiteral("[2026-01-02T03:04:05.000Z] source=toneshare operation=get_tones"
                           " auth_state=refreshed_first method=GET host=? path=? status=-"
                           " outcome=transport_error retries=2 duration_ms=0 request_bytes=0"
                           " response_bytes=0 request_content_type=none"
                           " response_content_type=none request_body=none response_body=none"
                           " response_shape=empty error=Host_unreachable:_try_again\\nlater\\r"));
    }

    void startTimeIsWrittenInUtc()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        APILogStore::Entry entry = signInEntry();
        // 00:00:10.005 at UTC+1 is 23:00:10.005 UTC the day before, which the bracket must show.
        entry.requestStartedAt = QDateTime(QDate(2026, 3, 6), QTime(0, 0, 10, 5), QTimeZone(3600));
        QVERIFY(store.format(entry).startsWith(QLatin1String("[2026-03-05T23:00:10.005Z] ")));
    }

    void requestFields_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("contentType");
        QTest::addColumn<std::optional<QByteArray>>("body");
        QTest::addColumn<QString>("expected");
        // Each row lists the fields that must appear in the line, separated by spaces.
        QTest::newRow("no body") << std::optional<QByteArray>() << std::optional<QByteArray>()
                                 << "request_bytes=0 request_content_type=none request_body=none";
        // A present but empty body is empty; a missing one is none.
        QTest::newRow("empty body")
            << std::optional<QByteArray>("application/json") << std::optional<QByteArray>(QByteArray())
            << "request_bytes=0 request_content_type=application/json request_body=empty";
        // A body with no content type is classed binary.
        QTest::newRow("body without content type")
            << std::optional<QByteArray>() << std::optional<QByteArray>("abc")
            << "request_bytes=3 request_content_type=none request_body=binary";
        // The content type keeps its case in the line and is still classed json.
        QTest::newRow("content type in mixed case")
            << std::optional<QByteArray>("Application/JSON; charset=utf-8") << std::optional<QByteArray>("{}")
            << "request_bytes=2 request_content_type=Application/JSON;_charset=utf-8 request_body=json";
        QTest::newRow("form") << std::optional<QByteArray>("application/x-www-form-urlencoded")
                              << std::optional<QByteArray>("code=1")
                              << "request_bytes=6 request_content_type=application/x-www-form-urlencoded"
                                 " request_body=form";
    }

    void requestFields()
    {
        QFETCH(std::optional<QByteArray>, contentType);
        QFETCH(std::optional<QByteArray>, body);
        QFETCH(QString, expected);

        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        APILogStore::Entry entry = signInEntry();
        entry.request.url = QUrl(QStringLiteral("https://user.example.com/oauth/authorization"));
        entry.request.contentType = contentType;
        // Only the length of the row's body is stored; a missing body leaves bodyLength empty.
        entry.request.bodyLength = body ? std::optional<qint64>(body->size()) : std::nullopt;
        const QString line = store.format(entry);
        // Each field is sought with a space on both sides, so a prefix of a longer value cannot
        // match; every field listed is followed by another in the line.
        for (const QString &field : expected.split(QLatin1Char(' ')))
            QVERIFY2(
                line.contains(QLatin1Char(' ') + field + QLatin1Char(' ')), qPrintable(field + u'\n' + line));
    }

    void contentTypeClass_data()
    {
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<std::optional<qint64>>("bodyLength");
        QTest::addColumn<QString>("expected");
        // The length decides first: no length gives none and 0 gives empty, whatever the type.
        QTest::newRow("no body") << "application/json" << std::optional<qint64>() << "none";
        QTest::newRow("empty body") << "application/json" << std::optional<qint64>(0) << "empty";
        // A type naming json counts as json, +json suffixes included, and in text/json it wins
        // over text.
        QTest::newRow("json") << "application/problem+json" << std::optional<qint64>(3) << "json";
        // Matching ignores case.
        QTest::newRow("form") << "Application/X-WWW-Form-Urlencoded" << std::optional<qint64>(3) << "form";
        QTest::newRow("text") << "text/html; charset=utf-8" << std::optional<qint64>(3) << "text";
        QTest::newRow("json wins over text") << "text/json" << std::optional<qint64>(3) << "json";
        // The literal none with a body is binary, as is octet-stream.
        QTest::newRow("placeholder") << "none" << std::optional<qint64>(3) << "binary";
        QTest::newRow("octet stream") << "application/octet-stream" << std::optional<qint64>(3) << "binary";
    }

    void contentTypeClass()
    {
        QFETCH(QString, contentType);
        QFETCH(std::optional<qint64>, bodyLength);
        QFETCH(QString, expected);
        QCOMPARE(APILogStore::contentTypeClass(contentType, bodyLength), expected);
    }

    void bodySummary_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shape");
        QTest::newRow("nothing") << QByteArray() << "empty";
        // Alternatives in an array are sorted and joined with |, and count is the number of
        // elements.
        QTest::newRow("mixed primitives") << QByteArray("[1, true, null]") << "[bool|null|number] count=3";
        // Merged arrays keep the count of the last one folded in: [4] gives count=1, and below
        // [[],[1]] gives 1 while [[1],[]] gives 0.
        QTest::newRow("inner count of the last array")
            << QByteArray("[[1,2,3],[4]]") << "[[number] count=1] count=2";
        QTest::newRow("array beside number") << QByteArray("[1,[2]]") << "[[number] count=1|number] count=2";
        QTest::newRow("empty array") << QByteArray("[]") << "[] count=0";
        QTest::newRow("empty then full array") << QByteArray("[[],[1]]") << "[[number] count=1] count=2";
        QTest::newRow("full then empty array") << QByteArray("[[1],[]]") << "[[number] count=0] count=2";
        // Keys from objects in one array merge and sort: x and y together, a before b.
        QTest::newRow("objects merge their keys") << QByteArray("{\"b\":1,\"a\":[{\"x\":true},{\"y\":null}]}")
                                                  << "{\"a\":[{\"x\":bool,\"y\":null}] count=2,\"b\":number}";
        // One key seen with three kinds becomes a sorted alternative of all three.
        QTest::newRow("same key of two kinds") << QByteArray("[{\"k\":\"s\"},{\"k\":2},{\"k\":[]}]")
                                               << "[{\"k\":[] count=0|number|string}] count=3";
        QTest::newRow("any meets any")
            << QByteArray("[[1,\"a\"],[null,true]]") << "[[bool|null|number|string] count=2] count=2";
        QTest::newRow("empty object") << QByteArray("{}") << "{}";
        // A bare string is reported only as string; its text never appears.
        QTest::newRow("bare string") << QByteArray("\"secret value\"") << "string";
        // Whitespace around a single value is allowed.
        QTest::newRow("bare number") << QByteArray(" 42 ") << "number";
        QTest::newRow("bare false is no number") << QByteArray("false") << "bool";
        QTest::newRow("bare null") << QByteArray("null") << "null";
        // Anything that does not parse gives non-json with its byte count.
        QTest::newRow("not json") << QByteArray("<html>oops</") << "non-json[12 bytes]";
        // Two top-level values, a body that would balance if wrapped in brackets, whitespace alone
        // and a cut-off object are all non-json too.
        QTest::newRow("two values") << QByteArray("1,2") << "non-json[3 bytes]";
        QTest::newRow("closes the wrapper") << QByteArray("1],[2") << "non-json[5 bytes]";
        QTest::newRow("only spaces") << QByteArray("   ") << "non-json[3 bytes]";
        QTest::newRow("truncated") << QByteArray("{\"a\":") << "non-json[5 bytes]";
        // Two quotes around maximumSummarisedBytes - 2 letters make exactly maximumSummarisedBytes
        // bytes, the largest body still parsed.
        const QByteArray longest
            = '"' + QByteArray(APILogStore::maximumSummarisedBytes - 2, 'x') + '"'; // a JSON string
        QTest::newRow("longest body summarised") << longest << "string";
        // One byte more and the body is not parsed at all; only its size is given.
        QTest::newRow("longer body not parsed")
            << longest + ' ' << QStringLiteral("unsummarised[%1 bytes]").arg(longest.size() + 1);

        // The budget of a web reply: past it, the body is not parsed at all.
        const JsonBudget budget = JsonBudget::webReply();
        const auto ones = [](qsizetype count) { return '[' + QByteArray("1,").repeated(count - 1) + "1]"; };
        // maximumValues - 1 ones in an array still summarise; maximumValues ones, in the next row,
        // do not.
        QTest::newRow("values up to the budget") << ones(
            budget.maximumValues - 1) << QStringLiteral("[number] count=%1").arg(budget.maximumValues - 1);
        const QByteArray pastValues = ones(budget.maximumValues);
        QTest::newRow("one value past the budget")
            << pastValues << QStringLiteral("unsummarised[%1 bytes]").arg(pastValues.size());
        // maximumDepth nested empty arrays: the innermost shows as [] count=0 and each outer one
        // as a one-element array, count=1.
        const QByteArray nested = QByteArray(budget.maximumDepth, '[') + QByteArray(budget.maximumDepth, ']');
        QTest::newRow("nested to the budget")
            << nested
            << QStringLiteral("[").repeated(budget.maximumDepth - 1) + QStringLiteral("[]")
                + QStringLiteral(" count=0") + QStringLiteral("] count=1").repeated(budget.maximumDepth - 1);
        // One level past the depth budget is not parsed.
        const QByteArray deeper = '[' + nested + ']';
        QTest::newRow("nested past the budget")
            << deeper << QStringLiteral("unsummarised[%1 bytes]").arg(deeper.size());
        // A body of many small containers, 14.7 million bytes, is reported as unsummarised with
        // its size.
        const QByteArray containers = HostileReplyServer::manySmallContainers(14'700'000);
        QTest::newRow("14.7 MB of small containers")
            << containers << QStringLiteral("unsummarised[%1 bytes]").arg(containers.size());
    }

    void bodySummary()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, shape);
        QCOMPARE(APILogStore::bodySummary(body), shape);
    }

    // Replies built to make the summary expensive, already parsed (most are
    // past the budget that keeps bodySummary from parsing them): each is
    // summarised with work in proportion to its size (the old fold took time
    // exponential in the depth and quadratic in the keys, hours for the first
    // rows), and the summary stays within its bounds.
    void hostileShapesAreBounded_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("cut");
        using Shape = APILogStore::ShapeSummary;
        // omission marks where a summary leaves something out, past maximumDepth or at
        // maximumLength.
        const QString ellipsis = Shape::omission();
        const int depth = Shape::maximumDepth;

        // 40 levels, past maximumDepth: the summary shows maximumDepth opening brackets, the
        // omission, then every level closing as count=1.
        const QByteArray deep = QByteArray(40, '[') + QByteArray(40, ']');
        QTest::newRow("arrays nested 40 deep")
            << deep
            << QString(depth, u'[') + ellipsis + QStringLiteral("] count=1").repeated(depth - 1) + "] count=1"
            << false;
        QByteArray deepObjects;
        for (int i = 0; i < 40; ++i)
            deepObjects += "{\"a\":[";
        deepObjects += "1";
        for (int i = 0; i < 40; ++i)
            deepObjects += "]}";
        // Each {"a":[ takes two levels, so depth / 2 of them appear before the omission.
        QTest::newRow("objects and arrays nested 40 deep")
            << deepObjects << QString(QStringLiteral("{\"a\":[").repeated(depth / 2) + ellipsis) << false;

        QByteArray keyPerElement = "[";
        // Keys are zero-padded to six digits so their sorted order is their numeric order, which
        // the expected prefix relies on.
        for (int i = 0; i < 300000; ++i)
            keyPerElement += QStringLiteral("{\"k%1\":1},").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
        keyPerElement.back() = ']';
        // 300000 merged keys overrun maximumLength, so the summary is cut and ends with the
        // omission.
        QTest::newRow("a new key in each of 300000 elements")
            << keyPerElement << QStringLiteral("[{\"k000000\":number,\"k000001\":number,") << true;

        QByteArray manyKeys = "{";
        for (int i = 0; i < 300000; ++i)
            manyKeys += QStringLiteral("\"k%1\":[],").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
        manyKeys.back() = '}';
        QTest::newRow("one object of 300000 keys")
            << manyKeys << QStringLiteral("{\"k000000\":[] count=0,\"k000001\":[] count=0,") << true;

        // Each element a new rendering of its own in one growing Any.
        QByteArray growingAny = "[1";
        // Element i is an array of i ones, so each has its own count and becomes a separate
        // alternative.
        for (int i = 1; i <= 1000; ++i)
            growingAny += ",[" + QByteArray("1,").repeated(i - 1) + "1]";
        growingAny += "]";
        // Alternatives sort as text: count=10 comes right after count=1, ahead of count=2.
        QTest::newRow("an Any of many renderings")
            << growingAny << QStringLiteral("[[number] count=1|[number] count=10|") << true;
    }

    void hostileShapesAreBounded()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, prefix);
        QFETCH(bool, cut);
        // Parsing here bypasses bodySummary's budget, so shapeSummary meets these bodies whole.
        const QJsonDocument parsed = QJsonDocument::fromJson(body);
        QVERIFY(!parsed.isNull());
        const QString shape = APILogStore::shapeSummary(
            parsed.isArray() ? QJsonValue(parsed.array()) : QJsonValue(parsed.object()));
        QVERIFY2(shape.startsWith(prefix), qPrintable(shape.left(200)));
        // The summary never exceeds maximumLength, ends with the omission exactly when cut, and
        // when cut fills maximumLength.
        QVERIFY(shape.size() <= APILogStore::ShapeSummary::maximumLength);
        QCOMPARE(shape.endsWith(APILogStore::ShapeSummary::omission()), cut);
        if (cut)
            QCOMPARE(shape.size(), APILogStore::ShapeSummary::maximumLength);
    }

    void shapeIsEscapedInTheLine()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        APILogStore::Entry entry = signInEntry();
        entry.responseData = QByteArray("[1, true, null]");
        // In the line the space before count becomes an underscore.
        QVERIFY(store.format(entry).contains(QLatin1String(" response_shape=[bool|null|number]_count=3 ")));
        // A key with a line break cannot split the line.
        entry.responseData = QByteArray("{\"a b\\nc\":1}");
        const QString line = store.format(entry);
        // The key's space becomes an underscore and its line feed is written as \n.
        QVERIFY2(line.contains(QLatin1String(" response_shape={\"a_b\\nc\":number} ")), qPrintable(line));
        QVERIFY(!line.contains(QLatin1Char('\n')));
    }

    // Control characters from the server (in keys, Content-Types and error
    // texts) are written as \uXXXX in every escaped field.
    void controlCharactersAreEscapedInTheLine()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        APILogStore::Entry entry = signInEntry();
        // The key holds tab, escape, BEL, DEL, U+2028 and U+0085.
        entry.responseData = QByteArray("{\"k\\t\\u001b[2J\\u0007\\u007f\\u2028\\u0085\":1}");
        entry.response->contentType = QByteArray("text/plain;\tx=\x1b");
        entry.errorDescription = QStringLiteral("bad\x7f") + QChar(0x2029) + QStringLiteral("\a");
        const QString line = store.format(entry);
        // Each is written as backslash-u with four upper-case hex digits, tab included, unlike the
        // short \n and \r forms.
        QVERIFY2(line.contains(QLatin1String(
                     " response_shape={\"k\\u0009\\u001B[2J\\u0007\\u007F\\u2028\\u0085\":number} ")),
            qPrintable(line));
        QVERIFY2(line.contains(QLatin1String(" response_content_type=text/plain;\\u0009x=\\u001B ")),
            qPrintable(line));
        QVERIFY2(line.endsWith(QLatin1String(" error=bad\\u007F\\u2029\\u0007")), qPrintable(line));
        // No character below 0x20 and no DEL is left anywhere in the line.
        for (const QChar c : line)
            QVERIFY2(
                c.unicode() >= 0x20 && c.unicode() != 0x7f, qPrintable(QString::number(c.unicode(), 16)));
    }

    // The path is written as sent, percent-encoded: an identifier from the
    // server with a space or a line break cannot shift or split the line.
    void pathIsPercentEncoded_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("field");
        QTest::newRow("plain") << QUrl(QStringLiteral("https://content.example.com/v2/preset/65a1"))
                               << "host=content.example.com path=/v2/preset/65a1 ";
        // An already encoded space and line feed stay encoded, so status=200 remains part of the
        // path.
        QTest::newRow("space and line break")
            << QUrl(QStringLiteral("https://content.example.com/v2/preset/a%20b%0Astatus=200"))
            << "host=content.example.com path=/v2/preset/a%20b%0Astatus=200 ";
        // A raw space is encoded on output.
        QTest::newRow("unencoded input") << QUrl(QStringLiteral("https://content.example.com/v2/preset/a b"))
                                         << "host=content.example.com path=/v2/preset/a%20b ";
        // The query is dropped, spaces and all.
        QTest::newRow("query left out")
            << QUrl(QStringLiteral("https://content.example.com/v3/presets?keyword=a b"))
            << "host=content.example.com path=/v3/presets ";
        // A URL without a host writes host=?.
        QTest::newRow("no host") << QUrl(QStringLiteral("file:///tmp/x")) << "host=? path=/tmp/x ";
    }

    void pathIsPercentEncoded()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, field);
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        APILogStore::Entry entry = signInEntry();
        entry.request.url = url;
        const QString line = store.format(entry);
        // Each row's field ends with a space, so the path must match in full, not as a prefix.
        QVERIFY2(line.contains(QLatin1Char(' ') + field), qPrintable(line));
        QVERIFY(!line.contains(QLatin1Char('\n')));
    }

    // A request's entry carries no header but its Content-Type and no body
    // but its length; of the reply only the shape of its JSON is written.
    void noBodyValuesReachTheLine()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/unused"));
        APILogStore::Entry entry = signInEntry();
        // Values the line must not reveal: the token, the code, the password text and the redirect
        // scheme.
        entry.responseData
            = QByteArray("{\"status\":1,\"data\":{\"token\":\"pg-secret\",\"redirect\":\"x://cb?code=c0de\"},"
                         "\"error\":\"wrong password hunter2\"}");
        entry.errorDescription = QStringLiteral("Response contained no data");
        const QString line = store.format(entry);
        // None of these substrings may appear anywhere in the line.
        for (const char *secret : { "pg-secret", "c0de", "hunter2", "x://" })
            QVERIFY2(!line.contains(QLatin1String(secret)), secret);
        QVERIFY2(
            line.contains(QLatin1String(" response_shape={\"data\":{\"redirect\":string,\"token\":string},"
                                        "\"error\":string,\"status\":number} ")),
            qPrintable(line));
    }

    void disabledStoreWritesNothing()
    {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("Logs"));
        ManualClock clock;
        // false disables the store.
        APILogStore store(clock, false, folder);
        store.record(signInEntry()).waitForFinished();
        APILogStore::Entry failed = signInEntry();
        failed.outcome = QStringLiteral("http_error");
        store.record(failed).waitForFinished();
        // Neither a success nor an http_error entry creates the folder.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void settingDecidesAtCreation()
    {
        TestSettings settings;
        ManualClock clock;
        // Without the setting the store is disabled.
        QVERIFY(!APILogStore::fromSettings(clock, QSettings())->isEnabled());
        QSettings().setValue(QLatin1String(AppSettings::persistentLoggingEnabledKey), true);
        const auto store = APILogStore::fromSettings(clock, QSettings());
        QVERIFY(store->isEnabled());
        // fromSettings gives 14 days' retention, at most 20 files and a folder ending in /Logs.
        QCOMPARE(store->retentionDays(), 14);
        QCOMPARE(store->maxLogFiles(), 20);
        QVERIFY(store->logsDirectory().endsWith(QLatin1String("/Logs")));
        QSettings().setValue(QLatin1String(AppSettings::persistentLoggingEnabledKey), false);
        // Turning the setting off later leaves this store enabled: the setting is read once, at
        // creation.
        QVERIFY(store->isEnabled());
    }

    void firstEntryCreatesTheDayFileLaterOnesAppend()
    {
        QTemporaryDir root;
        // A nested folder that does not exist yet.
        const QString folder = root.filePath(QStringLiteral("Application/Logs"));
        ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
        APILogStore store(clock, true, folder);
        APILogStore::Entry first = signInEntry();
        APILogStore::Entry second = signInEntry();
        second.context.operation = QStringLiteral("login.pg_token");
        store.record(first).waitForFinished();
        // The file is named api- plus the clock's local date.
        const QString path = QDir(folder).filePath(QStringLiteral("api-2026-03-05.log"));
        // The first record creates the folder and a file holding one line.
        QCOMPARE(linesOf(path), QStringList { store.format(first) });
        store.record(second).waitForFinished();
        // The second record appends; the folder still holds only that one file.
        QCOMPARE(linesOf(path), (QStringList { store.format(first), store.format(second) }));
        QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList { QStringLiteral("api-2026-03-05.log") });
    }

    void oneLinePerRequestInOrder()
    {
        QTemporaryDir root;
        ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(14, 0)));
        APILogStore store(clock, true, root.path());
        QStringList expected;
        for (int i = 0; i < 60; ++i) {
            APILogStore::Entry entry = signInEntry();
            // Distinct durations make every line unique, so the order check cannot pass by chance.
            entry.durationMs = i;
            expected << store.format(entry);
            store.record(entry); // not awaited: the writes queue up on the worker
        }
        // After waitForIdle all 60 lines are in the file, in the order recorded.
        store.waitForIdle();
        QCOMPARE(linesOf(root.filePath(QStringLiteral("api-2026-03-05.log"))), expected);
    }

    // Shortly after local midnight a request started before it goes into the
    // new day's file, with its own (earlier) start time in UTC.
    void dayOfRecordingNamesTheFile()
    {
        QTemporaryDir root;
        const QTimeZone zone(3600);
        ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 55), zone));
        // UTC+1 names the day files; 14 and 20 match the retention days and file limit
        // fromSettings gives.
        APILogStore store(clock, true, root.path(), 14, 20, zone);
        APILogStore::Entry entry = signInEntry();
        entry.requestStartedAt = clock.currentDateTime();
        // Ten seconds on, from 23:59:55 to 00:00:05 local time on the 6th, so the record is
        // written on the new day.
        clock.advance(10);
        store.record(entry).waitForFinished();
        const QStringList lines = linesOf(root.filePath(QStringLiteral("api-2026-03-06.log")));
        QCOMPARE(lines.size(), 1);
        // The start time stays 22:59:55 UTC, the moment before local midnight.
        QVERIFY(lines.first().startsWith(QLatin1String("[2026-03-05T22:59:55.000Z] ")));
        QVERIFY(!QFileInfo::exists(root.filePath(QStringLiteral("api-2026-03-05.log"))));
    }

    void fileNameUsesTheStoreTimeZone()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/logs"), 14, 20, QTimeZone(-5 * 3600));
        // At UTC-5, 03:00 UTC is 22:00 on the 4th, so the file is named for the 4th.
        QCOMPARE(store.fileURL(QDateTime(QDate(2026, 12, 5), QTime(3, 0), Qt::UTC), QStringLiteral("/logs")),
            QStringLiteral("/logs/api-2026-12-04.log"));
        // 05:00 UTC is local midnight on the 5th.
        QCOMPARE(store.fileURL(QDateTime(QDate(2026, 12, 5), QTime(5, 0), Qt::UTC), QStringLiteral("/logs")),
            QStringLiteral("/logs/api-2026-12-05.log"));
    }

    void pruningDropsFilesOlderThanTheCutoff()
    {
        QTemporaryDir root;
        const QDateTime now(QDate(2026, 3, 20), QTime(12, 0, 0), QTimeZone(0));
        // The cutoff is 14 days before now, the retention this store is given.
        const QDateTime cutoff = now.addDays(-14);
        // A file exactly at the cutoff is kept; one a second older goes.
        touch(root.filePath(QStringLiteral("api-cutoff.log")), cutoff);
        touch(root.filePath(QStringLiteral("ble-older.log")), cutoff.addSecs(-1));
        touch(root.filePath(QStringLiteral("api-old.log")), cutoff.addDays(-3));
        // Only regular files ending in lower-case .log go: the text file, the upper-case .LOG, the
        // dot-named file and the directory all stay however old.
        touch(root.filePath(QStringLiteral("notes.txt")), cutoff.addDays(-30));
        touch(root.filePath(QStringLiteral("api-upper.LOG")), cutoff.addDays(-30));
        touch(root.filePath(QStringLiteral(".hidden.log")), cutoff.addDays(-30));
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("folder.log")));
        ManualClock clock(now);
        APILogStore store(clock, true, root.path(), 14, 20, QTimeZone(0));
        // prune returns true for an existing folder.
        QVERIFY(store.prune(root.path(), now));
        QStringList left
            = QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.sort();
        QCOMPARE(left,
            (QStringList { ".hidden.log", "api-cutoff.log", "api-upper.LOG", "folder.log", "notes.txt" }));
    }

    void pruningKeepsTheNewestFiles()
    {
        QTemporaryDir root;
        const QDateTime now(QDate(2026, 3, 20), QTime(12, 0, 0), QTimeZone(0));
        QStringList expected;
        for (int i = 0; i < 25; ++i) {
            // API and Bluetooth day files count together.
            const QString name
                = QStringLiteral("%1-%2.log").arg(i % 2 ? "ble" : "api").arg(i, 2, 10, QLatin1Char('0'));
            // File i is i hours old, so lower indexes are newer.
            touch(root.filePath(name), now.addSecs(-3600 * i));
            // The 20 newest .log files remain, api and ble alike; indexes 20 to 24 are removed.
            if (i < 20)
                expected << name;
        }
        // A file not ending in .log is neither counted toward the limit nor removed.
        touch(root.filePath(QStringLiteral("other.json")), now.addDays(-1));
        expected << QStringLiteral("other.json");
        ManualClock clock(now);
        APILogStore store(clock, true, root.path(), 14, 20, QTimeZone(0));
        QVERIFY(store.prune(root.path(), now));
        QStringList left = QDir(root.path()).entryList(QDir::Files);
        left.sort();
        expected.sort();
        QCOMPARE(left, expected);
    }

    void recordingPrunesTheFolder()
    {
        QTemporaryDir root;
        const QDateTime now(QDate(2026, 3, 20), QTime(12, 0, 0));
        // 19 days old, past this store's retention; yesterday's file stays.
        touch(root.filePath(QStringLiteral("ble-2026-03-01.log")), now.addDays(-19));
        touch(root.filePath(QStringLiteral("ble-2026-03-19.log")), now.addDays(-1));
        ManualClock clock(now);
        APILogStore store(clock, true, root.path());
        // Recording prunes as well as writes: only today's api file and yesterday's ble file
        // remain.
        store.record(signInEntry()).waitForFinished();
        QStringList left = QDir(root.path()).entryList(QDir::Files);
        left.sort();
        QCOMPARE(left, (QStringList { "api-2026-03-20.log", "ble-2026-03-19.log" }));
    }

    void missingFolderCannotBePruned()
    {
        ManualClock clock;
        APILogStore store(clock, true, QStringLiteral("/nonexistent"));
        // prune on a folder that does not exist returns false.
        QVERIFY(!store.prune(QStringLiteral("/nonexistent/Logs"), clock.currentDateTime()));
    }

    void folderThatCannotBeMadeDropsTheLine()
    {
        QTemporaryDir root;
        // A plain file named blocker makes blocker/Logs impossible to create.
        touch(root.filePath(QStringLiteral("blocker")), QDateTime::currentDateTime());
        ManualClock clock;
        APILogStore store(clock, true, root.filePath(QStringLiteral("blocker/Logs")));
        store.record(signInEntry()).waitForFinished();
        // The record completes without writing anywhere: the root still holds only blocker.
        QCOMPARE(
            QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList { "blocker" });
    }
};

QTEST_GUILESS_MAIN(TestAPILogStore)
#include "tst_apilogstore.moc"
