// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "CloudTone.h"
#include "JsonDecodingError.h"
#include "ToneDetailsClient.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <chrono>

// Registers std::optional<QString> as a Qt metatype so QTest data columns and QFETCH can carry
// preset data that may be absent; the data-driven tests below depend on this.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using namespace std::chrono_literals;

// Stand-ins for the web client's errors.
struct NotSignedIn : std::exception
{
};
struct NoData : std::exception
{
};
struct ServerDown : std::exception
{
};

// Answers on a later turn of the event loop, as the real clients do, and
// records what it was asked.
class FakeToneDetailsClient final : public ToneDetailsClient
{
public:
    // When false, validSession throws NotSignedIn after its zero-length sleep. A load that needs a
    // session then fails before any details request is recorded.
    bool signedIn = true;
    // Returned by validSession. Tests compare it with the auth state handed to fetchToneDetails to
    // show that the session result is passed on unchanged.
    QString sessionNote = QStringLiteral("used_existing_token");
    // Record returned by fetchToneDetails. Leaving it empty makes that call throw ServerDown, just
    // as detailsFail does.
    std::optional<CloudTone> details;
    bool detailsFail = false;

    // Incremented before the suspension, so a call that later throws NotSignedIn is still counted.
    int sessionCalls = 0;
    // Appended before the suspension, so a request that then throws ServerDown still shows up in
    // the count checked by the failure tests.
    QList<std::pair<QString, QString>> detailRequests; // (tone id, auth state)

    QCoro::Task<QString> validSession() override
    {
        ++sessionCalls;
        // The zero-length sleep moves the rest of the call to a later event-loop turn. The load
        // therefore has to truly suspend, and waitFor has to keep spinning the loop until it
        // resumes.
        co_await QCoro::sleepFor(0ms);
        if (!signedIn)
            throw NotSignedIn();
        co_return sessionNote;
    }

    QCoro::Task<CloudTone> fetchToneDetails(QString toneId, QString authState) override
    {
        detailRequests.append({ toneId, authState });
        co_await QCoro::sleepFor(0ms);
        if (detailsFail || !details)
            throw ServerDown();
        co_return *details;
    }

    // The "details without preset data" row expects exactly this NoData to reach the caller. That
    // happens when the details record itself carries no preset data.
    std::exception_ptr noDataError() const override { return std::make_exception_ptr(NoData()); }
};

// When filled by catching, exactly one member is set: the payload on success, or the captured
// exception on failure.
struct Outcome
{
    std::optional<ZozavTonePayload> payload;
    std::exception_ptr error;
};

// Waiting on a task that throws would never return, so the error is caught
// inside a coroutine of our own.
QCoro::Task<Outcome> catching(QCoro::Task<ZozavTonePayload> task)
{
    Outcome outcome;
    try {
        outcome.payload = co_await task;
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

// QCoro::waitFor runs an event loop until the coroutine finishes, which lets the client's
// zero-length sleeps resume. Because catching swallows errors, this call never throws.
Outcome load(const CloudTone &tone, FakeToneDetailsClient &client)
{
    return QCoro::waitFor(catching(tone.loadPayload(client)));
}

// Rethrows the stored exception and reports whether it matches E, or a type derived from it. An
// Outcome with no error gives false, so a successful load can never satisfy a failure check.
template <typename E> bool failedWith(const Outcome &outcome)
{
    if (!outcome.error)
        return false;
    try {
        std::rethrow_exception(outcome.error);
    } catch (const E &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Builds a four-stage signal path whose stage at index 3 carries ampId. Tests read
// sigpath[3].dspId back to learn which JSON was actually decoded. The meta has an empty icon and
// description and takes the given version.
QString toneJson(const QString &name, const QString &ampId, const QString &version = QStringLiteral("0"))
{
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    payload.sigpath = { { true, QStringLiteral("bias.noisegate"), { { 0, 0.5f } } },
        { true, QStringLiteral("LA2AComp"), {} }, { false, QStringLiteral("Booster"), {} },
        { true, ampId, { { 0, 0.1f }, { 1, 0.7f } } } };
    payload.meta = { name, QString(), QString(), version, QStringLiteral("meta-id") };
    return QString::fromUtf8(payload.toJson().value());
}

// Builds a listed record whose name is "Listed " plus the id, with version 1.2. For example, id
// "t1" gives "Listed t1", the name the decoded payload is expected to take over.
CloudTone cloudTone(const QString &id, std::optional<QString> presetData)
{
    CloudTone tone;
    tone.id = id;
    tone.name = QStringLiteral("Listed ") + id;
    tone.description = QStringLiteral("Listed description");
    tone.version = CloudToneVersion { 1, 2 };
    tone.presetData = std::move(presetData);
    return tone;
}

// Well-formed JSON that still fails to decode. It serves as listed preset data that forces a
// details request, and as details preset data that makes the whole load fail.
const QString brokenToneJson = QStringLiteral(R"({"sigpath": []})"); // lacks "meta"

} // namespace

class CloudTonePayloadTest : public QObject
{
    Q_OBJECT
private slots:
    // The payload cache is shared process-wide, so it is cleared before every test function and
    // data row. Otherwise a payload cached earlier could answer a later load.
    void init() { CloudTone::payloadCache().clear(); }
    void cleanupTestCase() { CloudTone::payloadCache().clear(); }

    void embeddedPresetDataNeedsNoSignIn()
    {
        FakeToneDetailsClient client;
        client.signedIn = false;
        // An empty name and version "0" go into the embedded JSON, so the asserted name and
        // version can only come from the listed record.
        const CloudTone tone = cloudTone(QStringLiteral("t1"), toneJson(QString(), QStringLiteral("Plexi")));

        const Outcome outcome = load(tone, client);
        QVERIFY(outcome.payload);
        // With the client signed out, any attempt at a session or details request would have
        // failed. Zero calls shows the embedded JSON was decoded locally.
        QCOMPARE(client.sessionCalls, 0);
        QVERIFY(client.detailRequests.isEmpty());
        // Normalised with the listed record.
        QCOMPARE(outcome.payload->meta.name, QStringLiteral("Listed t1"));
        // CloudToneVersion{1,2} becomes the text "1.2" and replaces the "0" written by toneJson.
        QCOMPARE(outcome.payload->meta.version, QStringLiteral("1.2"));
        // toneJson left the icon empty, so "icon.png" is filled in during normalisation rather
        // than read from the JSON.
        QCOMPARE(outcome.payload->meta.icon, QStringLiteral("icon.png"));
        QCOMPARE(outcome.payload->meta.description, QStringLiteral("Listed description"));
        QCOMPARE(outcome.payload->sigpath[3].dspId, QStringLiteral("Plexi"));

        // The cache is keyed by the tone id and holds the normalised payload, not the raw JSON.
        const CloudTone::CachedPayload *cached = CloudTone::payloadCache().object(QStringLiteral("t1"));
        QVERIFY(cached);
        QVERIFY(cached->value == *outcome.payload);
    }

    void aCachedPayloadWinsOverEverything()
    {
        FakeToneDetailsClient client;
        const Outcome first = load(
            cloudTone(QStringLiteral("t1"), toneJson(QStringLiteral("First"), QStringLiteral("Plexi"))),
            client);
        QVERIFY(first.payload);

        // Another copy of the record, with other preset data, while signed out.
        client.signedIn = false;
        const Outcome second
            = load(cloudTone(QStringLiteral("t1"), toneJson(QStringLiteral("Second"), QStringLiteral("EVH"))),
                client);
        QVERIFY(second.payload);
        QVERIFY(*second.payload == *first.payload);
        // The second record's own JSON names "Second" and uses EVH, yet the first cached payload
        // is returned unchanged.
        QCOMPARE(second.payload->meta.name, QStringLiteral("First"));

        // Even a copy without any preset data is served from the cache.
        const Outcome third = load(cloudTone(QStringLiteral("t1"), std::nullopt), client);
        QVERIFY(third.payload);
        QCOMPARE(third.payload->meta.name, QStringLiteral("First"));
        QCOMPARE(client.sessionCalls, 0);
        QVERIFY(client.detailRequests.isEmpty());
    }

    // Each row gives the listed record preset data that cannot yield a payload, so every row must
    // fall back to a details request.
    void detailsStandInForMissingOrBrokenPresetData_data()
    {
        QTest::addColumn<std::optional<QString>>("listedPresetData");
        QTest::newRow("no preset data") << std::optional<QString>();
        QTest::newRow("preset data without meta") << std::optional<QString>(brokenToneJson);
        QTest::newRow("preset data that is not JSON") << std::optional<QString>(QStringLiteral("{oops"));
    }

    void detailsStandInForMissingOrBrokenPresetData()
    {
        QFETCH(std::optional<QString>, listedPresetData);
        FakeToneDetailsClient client;
        // A distinctive session note lets the test check that validSession's result becomes the
        // auth state of the details request.
        client.sessionNote = QStringLiteral("refreshed_first");
        // The details record uses a different id and different metadata. This shows that
        // normalisation uses the details record while caching uses the requested id.
        CloudTone details = cloudTone(QStringLiteral("other-id"), toneJson(QString(), QStringLiteral("EVH")));
        details.name = QStringLiteral("Detail name");
        details.description = QStringLiteral("Detail description");
        details.version = CloudToneVersion { 3, 4 };
        client.details = details;

        const Outcome outcome = load(cloudTone(QStringLiteral("t2"), listedPresetData), client);
        QVERIFY(outcome.payload);
        QCOMPARE(client.sessionCalls, 1);
        QCOMPARE(client.detailRequests,
            (QList<std::pair<QString, QString>> {
                { QStringLiteral("t2"), QStringLiteral("refreshed_first") } }));
        // Normalised with the details record ...
        QCOMPARE(outcome.payload->meta.name, QStringLiteral("Detail name"));
        QCOMPARE(outcome.payload->meta.description, QStringLiteral("Detail description"));
        // Version 3.4 comes from the details record's CloudToneVersion{3,4}, not from the listed
        // record's 1.2.
        QCOMPARE(outcome.payload->meta.version, QStringLiteral("3.4"));
        QCOMPARE(outcome.payload->sigpath[3].dspId, QStringLiteral("EVH"));
        // ... and cached under the id the load was asked for.
        QVERIFY(CloudTone::payloadCache().contains(QStringLiteral("t2")));
        QVERIFY(!CloudTone::payloadCache().contains(QStringLiteral("other-id")));

        // With no details left, a second fetch would throw ServerDown. The successful repeat,
        // together with the request count still at one, proves the cache served it.
        client.details.reset();
        const Outcome again = load(cloudTone(QStringLiteral("t2"), listedPresetData), client);
        QVERIFY(again.payload);
        QCOMPARE(client.detailRequests.size(), 1);
    }

    // Each row ends in one error type. The detailRequests column expects 0 when the session fails
    // first and 1 once a request was made.
    void failuresPassThroughAndCacheNothing_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("detailsFail");
        QTest::addColumn<std::optional<QString>>("detailsPresetData");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("detailRequests");

        const std::optional<QString> valid = toneJson(QStringLiteral("n"), QStringLiteral("Twin"));
        QTest::newRow("signed out") << false << false << valid << QStringLiteral("NotSignedIn") << 0;
        QTest::newRow("request fails") << true << true << valid << QStringLiteral("ServerDown") << 1;
        QTest::newRow("details without preset data")
            << true << false << std::optional<QString>() << QStringLiteral("NoData") << 1;
        QTest::newRow("details with broken preset data")
            << true << false << std::optional<QString>(brokenToneJson) << QStringLiteral("JsonDecodingError")
            << 1;
    }

    void failuresPassThroughAndCacheNothing()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, detailsFail);
        QFETCH(std::optional<QString>, detailsPresetData);
        QFETCH(QString, expected);
        QFETCH(int, detailRequests);

        FakeToneDetailsClient client;
        client.signedIn = signedIn;
        client.detailsFail = detailsFail;
        // The details record reuses id t3 and carries only the row's preset data, which may be
        // valid, missing or broken.
        client.details = cloudTone(QStringLiteral("t3"), detailsPresetData);

        // The listed record always holds broken preset data, so every row is pushed onto the
        // session-and-details path.
        const Outcome outcome = load(cloudTone(QStringLiteral("t3"), brokenToneJson), client);
        QVERIFY(!outcome.payload);
        QCOMPARE(client.detailRequests.size(), detailRequests);
        // No failing path may leave anything in the cache, including the rows where a details
        // request was made.
        QCOMPARE(CloudTone::payloadCache().count(), 0);
        // The expected exception type travels as text through the data table and is mapped back to
        // a concrete type here.
        if (expected == QLatin1String("NotSignedIn"))
            QVERIFY(failedWith<NotSignedIn>(outcome));
        else if (expected == QLatin1String("ServerDown"))
            QVERIFY(failedWith<ServerDown>(outcome));
        else if (expected == QLatin1String("NoData"))
            QVERIFY(failedWith<NoData>(outcome));
        else
            QVERIFY(failedWith<JsonDecodingError>(outcome));
    }

    // Details whose "preset_data" was too long to be any tone were read
    // without it; the load refuses them as not a tone, parsing nothing.
    void detailsTooLargeToBeAToneAreRefused()
    {
        QFile listing(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/toneshare-listing-three-tones.json"));
        QVERIFY(listing.open(QIODevice::ReadOnly));
        // Starts from the first record of a fixture listing, so the details record is otherwise
        // well formed.
        QJsonObject record = QJsonDocument::fromJson(listing.readAll()).array().first().toObject();
        // Repeating the 7-character chunk 400,000 times gives 2,800,000 characters of preset data.
        record.insert(
            QStringLiteral("preset_data"), QString::fromLatin1(QByteArray("[[[]]],").repeated(400'000)));
        const Result<CloudTone> details = CloudTone::fromJson(QJsonDocument(record).toJson());
        // fromJson must still succeed on such a record, flagging it with presetDataTooLarge
        // instead of failing.
        QVERIFY2(details, qPrintable(details ? QString() : details.error()));
        QVERIFY(details->presetDataTooLarge);

        FakeToneDetailsClient client;
        client.details = *details;
        const Outcome outcome = load(cloudTone(QStringLiteral("t6"), std::nullopt), client);
        QCOMPARE(client.detailRequests.size(), 1);
        QCOMPARE(CloudTone::payloadCache().count(), 0);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const JsonDecodingError &error) {
            // The error text must be exactly ZozavTonePayload::tooLargeText(), which shows the
            // load refused the flagged record outright.
            QCOMPARE(error.localizedDescription(), ZozavTonePayload::tooLargeText());
        } catch (...) {
            QFAIL("unexpected error");
        }
    }

    void decodingFailureNamesTheKey()
    {
        FakeToneDetailsClient client;
        client.details = cloudTone(QStringLiteral("t4"), brokenToneJson);
        const Outcome outcome = load(cloudTone(QStringLiteral("t4"), std::nullopt), client);
        try {
            std::rethrow_exception(outcome.error);
        } catch (const JsonDecodingError &error) {
            // The description begins with the JSON path of the missing key, here "$.meta:", so
            // users can see which key failed.
            QVERIFY2(error.localizedDescription().startsWith(QLatin1String("$.meta:")),
                qPrintable(error.localizedDescription()));
        } catch (...) {
            QFAIL("unexpected error");
        }
    }

    // Loads 150 tones with distinct ids. Only 100 remain, and they are ids 50 to 149, so the 50
    // loaded first are the ones dropped.
    void theCacheHoldsAtMostAHundredTones()
    {
        FakeToneDetailsClient client;
        const QString json = toneJson(QStringLiteral("n"), QStringLiteral("Twin"));
        for (int i = 0; i < 150; ++i)
            QVERIFY(load(cloudTone(QStringLiteral("tone-%1").arg(i), json), client).payload);
        QCOMPARE(CloudTone::payloadCache().count(), 100);
        for (int i = 50; i < 150; ++i)
            QVERIFY(CloudTone::payloadCache().contains(QStringLiteral("tone-%1").arg(i)));
    }

    void theLoadOutlivesTheCallersCopy()
    {
        FakeToneDetailsClient client;
        client.details
            = cloudTone(QStringLiteral("t5"), toneJson(QStringLiteral("Kept"), QStringLiteral("Twin")));
        // The lambda builds the CloudTone, starts its load and destroys the copy on return. The
        // load is still suspended in validSession at that point, so it must not rely on the
        // caller's object.
        QCoro::Task<ZozavTonePayload> task = [&client] {
            const CloudTone shortLived = cloudTone(QStringLiteral("t5"), std::nullopt);
            return shortLived.loadPayload(client);
        }();
        const Outcome outcome = QCoro::waitFor(catching(std::move(task)));
        QVERIFY(outcome.payload);
        QCOMPARE(outcome.payload->meta.name, QStringLiteral("Kept"));
        // The payload is still cached under t5 even though the record that started the load no
        // longer exists.
        QVERIFY(CloudTone::payloadCache().contains(QStringLiteral("t5")));
    }
};

// Runs the tests under a QCoreApplication, whose event loop QCoro::waitFor spins.
QTEST_GUILESS_MAIN(CloudTonePayloadTest)
#include "tst_cloudtonepayload.moc"
