// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The stand-in of the user and content services keeps the services'
// contract: paging, orders, search, liked and own tones, pictures, query
// decoding and authorisation.
#include "WebClientFixture.h"

#include <QImage>

#include <algorithm>

using Route = ToneShareStandIn::Route;

namespace {

// Builds a listing query for page, page size, preset_for and signal_chain_type; the order defaults
// to "newest", and passing std::nullopt leaves the "order" key out, as the own-tone and some
// liked-tone requests need.
ToneShareQuery listQuery(int page, int pageSize, std::optional<QString> order = QStringLiteral("newest"))
{
    ToneShareQuery query { { "page", QString::number(page) }, { "page_size", QString::number(pageSize) },
        { "preset_for", "zozav" }, { "signal_chain_type", "in1" } };
    if (order)
        query.insert("order", *order);
    return query;
}

} // namespace

class TestToneShareStandIn : public QObject
{
    Q_OBJECT

private:
    // A new fixture is made in init() and destroyed in cleanup(), so each test function starts
    // with a freshly started server and a signed-in client, and likes or revocations from one test
    // do not reach the next.
    std::unique_ptr<WebClientFixture> f;

    // Sends a content request for path and query, decodes the body as a list of CloudTone and
    // waits on the task through runTask; the outcome holds either a value or an error.
    std::shared_ptr<TaskOutcome<QList<CloudTone>>> list(const QString &path, const ToneShareQuery &query)
    {
        return runTask(f->client->sendDecoded<QList<CloudTone>>(
            f->client->makeContentRequest(path, query), std::nullopt));
    }

private Q_SLOTS:
    void init()
    {
        f = std::make_unique<WebClientFixture>();
        QVERIFY(f->started);
        f->signIn();
    }
    void cleanup() { f.reset(); }

    // Each row decodes to exactly one pair: + is a space, %2B and %26 are a literal plus and
    // ampersand, only the first = splits key from value, %C3%BC is read as UTF-8, and a key with
    // no = has an empty value.
    void formDecoding_data()
    {
        QTest::addColumn<QByteArray>("encoded");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plus is a space") << QByteArray("q=a+b") << "q"
                                         << "a b";
        QTest::newRow("escaped plus") << QByteArray("q=a%2Bb%26c") << "q"
                                      << "a+b&c";
        QTest::newRow("escaped equals in key") << QByteArray("k%3D1=v") << "k=1"
                                               << "v";
        QTest::newRow("value with equals") << QByteArray("q=a=b") << "q"
                                           << "a=b";
        QTest::newRow("UTF-8") << QByteArray("q=B%C3%BChne") << "q" << QString::fromUtf8("Bühne");
        QTest::newRow("no value") << QByteArray("flag") << "flag"
                                  << "";
    }

    void formDecoding()
    {
        QFETCH(QByteArray, encoded);
        QFETCH(QString, key);
        QFETCH(QString, value);
        const auto items = formDecode(encoded);
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().first, key);
        QCOMPARE(items.first().second, value);
    }

    // The library must hold at least 30 tones, and the number of distinct category raw values must
    // equal the number of AmpGainCategory cases.
    void libraryCoversEveryGainCategory()
    {
        const auto &tones = f->standIn.library().tones();
        QVERIFY(tones.size() >= 30);
        QSet<QString> categories;
        for (const StandInTone &tone : tones)
            categories.insert(tone.category.rawValue());
        QCOMPARE(categories.size(), int(AmpGainCategory::allCases().size()));
    }

    // With pages of 15, page p holds min(15, max(0, total − (p − 1) × 15)): a library of 40 gives
    // 15, 15 and 10. Three pages must also cover every id once, so the library may hold at most 45
    // tones; a page past the end and page 0 both give an empty list, not an error.
    void pagesPartitionTheLibrary()
    {
        const int total = int(f->standIn.library().tones().size());
        QSet<QString> seen;
        for (int page = 1; page <= 3; ++page) {
            const auto result = list(QStringLiteral("/v2/preset"), listQuery(page, 15));
            QCOMPARE(errorKind(result->error), QStringLiteral("none"));
            QCOMPARE(result->value->size(), qMin(15, qMax(0, total - (page - 1) * 15)));
            for (const CloudTone &tone : *result->value)
                seen.insert(tone.id);
        }
        QCOMPARE(seen.size(), total);
        const auto past = list(QStringLiteral("/v2/preset"), listQuery(99, 20));
        QVERIFY(past->value && past->value->isEmpty());
        const auto zero = list(QStringLiteral("/v2/preset"), listQuery(0, 20));
        QVERIFY(zero->value && zero->value->isEmpty());
    }

    // Newest is checked as createdOn descending and popular as numLikes descending; std::is_sorted
    // with > lets equal neighbours pass. A page of 50 takes in the whole library only while it
    // holds 50 tones or fewer.
    void ordersSortTheListing()
    {
        const auto newest = list(QStringLiteral("/v2/preset"), listQuery(1, 50));
        QVERIFY(std::is_sorted(newest->value->cbegin(), newest->value->cend(),
            [](const CloudTone &a, const CloudTone &b) { return a.createdOn > b.createdOn; }));
        const auto popular = list(QStringLiteral("/v2/preset"), listQuery(1, 50, QStringLiteral("popular")));
        QVERIFY(std::is_sorted(popular->value->cbegin(), popular->value->cend(),
            [](const CloudTone &a, const CloudTone &b) { return a.numLikes > b.numLikes; }));
    }

    // Each row must fail with an API error: no preset_for, a page size of 0, a page that is not a
    // number, an order sent for own tones, a liked listing without an order, and a search without
    // a keyword.
    void queryKeysAreChecked_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ToneShareQuery>("query");
        ToneShareQuery noPresetFor = listQuery(1, 20);
        noPresetFor.remove("preset_for");
        QTest::newRow("no preset_for") << "/v2/preset" << noPresetFor;
        QTest::newRow("page size 0") << "/v2/preset" << listQuery(1, 0);
        ToneShareQuery notANumber = listQuery(1, 20);
        notANumber.insert("page", "x");
        QTest::newRow("page not a number") << "/v2/preset" << notANumber;
        QTest::newRow("own tones take no order") << "/v2/user_create" << listQuery(1, 20);
        QTest::newRow("liked without order") << "/v2/user_like" << listQuery(1, 20, std::nullopt);
        QTest::newRow("search without keyword") << "/v3/presets" << listQuery(1, 20);
    }

    void queryKeysAreChecked()
    {
        QFETCH(QString, path);
        QFETCH(ToneShareQuery, query);
        const auto result = list(path, query);
        QCOMPARE(errorKind(result->error), QStringLiteral("apiError"));
    }

    void searchMatchesNameTagsAndCreator()
    {
        ToneShareQuery query = listQuery(1, 100);
        // The keyword has spaces around it and mixed case, so it matches only if the search trims
        // it and ignores case; an empty keyword returns the whole library, which fits within the
        // page of 100.
        query.insert("keyword", "  vELVet ");
        const auto byName = list(QStringLiteral("/v3/presets"), query);
        QVERIFY(!byName->value->isEmpty());
        for (const CloudTone &tone : *byName->value)
            QVERIFY(
                tone.name.contains(u"Velvet") || tone.description->contains(u"velvet", Qt::CaseInsensitive));
        query.insert("keyword", "no such tone anywhere");
        QVERIFY(list(QStringLiteral("/v3/presets"), query)->value->isEmpty());
        query.insert("keyword", "");
        QCOMPARE(
            list(QStringLiteral("/v3/presets"), query)->value->size(), f->standIn.library().tones().size());
    }

    void likedAndOwnTones()
    {
        const QString id = f->standIn.library().tones().at(7).id;
        // The liked list is empty at first because the fixture is new for each test; after one
        // like it holds just that tone, marked as liked by the user.
        QVERIFY(list(QStringLiteral("/v2/user_like"), listQuery(1, 20))->value->isEmpty());
        QCOMPARE(errorKind(runTask(f->client->likeTone(id, std::nullopt))->error), QStringLiteral("none"));
        const auto liked = list(QStringLiteral("/v2/user_like"), listQuery(1, 20));
        QCOMPARE(liked->value->size(), 1);
        QCOMPARE(liked->value->first().id, id);
        QVERIFY(liked->value->first().userLiked);

        // Own tones are requested without an order, and each must have been created by the
        // signed-in account.
        const auto own = list(QStringLiteral("/v2/user_create"), listQuery(1, 100, std::nullopt));
        QVERIFY(!own->value->isEmpty());
        for (const CloudTone &tone : *own->value)
            QCOMPARE(tone.creator.id, f->standIn.account().userId);
    }

    void picturesAreServedWithoutAuthorisation()
    {
        // Tokens are cleared first, so every picture fetch goes out without authorisation.
        f->client->setTokens(std::nullopt);
        int images = 0;
        int thumbs = 0;
        for (const StandInTone &tone : f->standIn.library().tones()) {
            const QJsonObject json
                = f->standIn.library().toJson(tone, 0, false, false, f->standIn.contentBaseUrl());
            for (const char *key : { "image_url", "thumb_url" }) {
                if (!json.contains(key))
                    continue;
                ToneShareRequest request;
                request.url = QUrl(json.value(key).toString());
                const auto body = runTask(f->client->sendLogged(request, std::nullopt));
                QCOMPARE(errorKind(body->error), QStringLiteral("none"));
                QImage image;
                QVERIFY(image.loadFromData(*body->value, "PNG"));
                (qstrcmp(key, "image_url") == 0 ? images : thumbs)++;
            }
            if (images >= 3 && thumbs >= 3)
                break;
        }
        QVERIFY(images >= 3 && thumbs >= 3);
        ToneShareRequest missing;
        // A picture path that the server does not have must come back as an API error.
        missing.url = QUrl(f->standIn.contentBaseUrl().toString() + "/images/nothing.png");
        QCOMPARE(errorKind(runTask(f->client->sendLogged(missing, std::nullopt))->error),
            QStringLiteral("apiError"));
    }

    void contentNeedsAValidToken()
    {
        // A token that was never issued is refused; after a fresh sign-in, revoking the tokens
        // makes the same request unauthorised again.
        f->client->setTokens(AuthTokens { "forged", "a", "r" });
        QCOMPARE(errorKind(list(QStringLiteral("/v2/preset"), listQuery(1, 20))->error),
            QStringLiteral("unauthorized"));
        f->signIn();
        f->standIn.revokeTokens();
        QCOMPARE(errorKind(list(QStringLiteral("/v2/preset"), listQuery(1, 20))->error),
            QStringLiteral("unauthorized"));
    }

    // What a test looks for in a client's files: every token handed out,
    // each once, kept after a revocation.
    void issuedTokensAreListed()
    {
        const QStringList before = f->standIn.issuedTokens();
        const QString pg = f->standIn.issuePgToken(60);
        const QString access = f->standIn.issueAccessToken();
        f->standIn.revokeTokens();
        const QStringList after = f->standIn.issuedTokens();
        // issueAccessToken() hands out a pair: its refresh token is listed too.
        QCOMPARE(after.size(), before.size() + 3);
        QCOMPARE(after.at(before.size()), pg);
        QCOMPARE(after.at(before.size() + 1), access);
        QVERIFY(after.last().startsWith(u"rt-"));
        QCOMPARE(QSet<QString>(after.cbegin(), after.cend()).size(), after.size());
    }
};

QTEST_GUILESS_MAIN(TestToneShareStandIn)
#include "tst_tonesharestandin.moc"
