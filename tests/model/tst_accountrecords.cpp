// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "APIResponse.h"
#include "CloudToneLikeResponse.h"
#include "SignInResponse.h"
#include "User.h"

#include <QFile>
#include <QTest>

namespace {

// Reads a fixture from the directory named by AMPWRIGHT_TEST_DATA_DIR. qFatal ends the whole test
// run when the file cannot be opened, so a missing fixture cannot show up as an empty document
// that then fails to decode.
QByteArray fixture(const char *name)
{
    // The build macro is a string literal, so the "/" separator is joined to it at compile time,
    // before the name is appended.
    QFile file(QStringLiteral(AMPWRIGHT_TEST_DATA_DIR "/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return file.readAll();
}

// Empty when the result holds a value, else its error text.
template <typename T> QString errorOf(const Result<T> &result)
{
    return result ? QString() : result.error();
}

// An empty failurePath means decoding must succeed. Otherwise the error must begin with that JSON
// path plus a colon, so an expected "$.data" does not match an error reported at
// "$.data.redirect".
void checkFailure(const QString &error, const QString &failurePath)
{
    if (failurePath.isEmpty()) {
        // The error text is the failure message, so an unexpected decode error is shown word for
        // word.
        QVERIFY2(error.isEmpty(), qPrintable(error));
    } else {
        QVERIFY2(error.startsWith(failurePath + QLatin1Char(':')),
            qPrintable(QStringLiteral("expected a failure at %1, got \"%2\"").arg(failurePath, error)));
    }
}

} // namespace

class AccountRecordsTest : public QObject
{
    Q_OBJECT
private slots:
    // Rows for the outer envelope, decoded as APIResponse<SignInResponse>. status, hasData and
    // error are checked only when failurePath is empty, so failing rows carry placeholder values.
    void envelope_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failurePath");
        QTest::addColumn<qint64>("status");
        QTest::addColumn<bool>("hasData");
        QTest::addColumn<QString>("error");

        // Missing data and error keys are accepted and leave both empty.
        QTest::newRow("status only") << QByteArray(R"({"status": 1})") << QString() << qint64(1) << false
                                     << QString();
        // JSON null under data and error is treated like an absent key.
        QTest::newRow("null data") << QByteArray(R"({"status": 1, "data": null, "error": null})") << QString()
                                   << qint64(1) << false << QString();
        QTest::newRow("reported error")
            << QByteArray(R"({"status": 0, "error": "Wrong password"})") << QString() << qint64(0) << false
            << QStringLiteral("Wrong password");
        QTest::newRow("with data") << QByteArray(
            R"({"status": 1, "data": {"redirect": "ampwright:callback?code=1"}})")
                                   << QString() << qint64(1) << true << QString();
        // Without status the envelope fails, even when data would decode.
        QTest::newRow("no status") << QByteArray(R"({"data": {"redirect": "x"}})")
                                   << QStringLiteral("$.status") << qint64(0) << false << QString();
        // status must be a JSON integer: the text "1" and the number 1.5 both fail at $.status
        // instead of being converted.
        QTest::newRow("status as text") << QByteArray(R"({"status": "1"})") << QStringLiteral("$.status")
                                        << qint64(0) << false << QString();
        QTest::newRow("fractional status") << QByteArray(R"({"status": 1.5})") << QStringLiteral("$.status")
                                           << qint64(0) << false << QString();
        QTest::newRow("error as number") << QByteArray(R"({"status": 0, "error": 5})")
                                         << QStringLiteral("$.error") << qint64(0) << false << QString();
        // A data object that fails its own record fails the whole envelope, with the inner path
        // appended under $.data.
        QTest::newRow("data that breaks its record")
            << QByteArray(R"({"status": 1, "data": {"token": "t"}})") << QStringLiteral("$.data.redirect")
            << qint64(0) << false << QString();
        // A top-level array fails at the root path "$".
        QTest::newRow("not an object")
            << QByteArray("[1]") << QStringLiteral("$") << qint64(0) << false << QString();
    }

    // Rows that are expected to fail stop after the path check, because their expected fields are
    // placeholders.
    void envelope()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failurePath);
        QFETCH(qint64, status);
        QFETCH(bool, hasData);
        QFETCH(QString, error);

        const auto response = APIResponse<SignInResponse>::fromJson(json);
        checkFailure(errorOf(response), failurePath);
        if (!response)
            return;
        QCOMPARE(response->status, status);
        QCOMPARE(response->data.has_value(), hasData);
        // An absent error is compared as an empty string, so here it cannot be told apart from an
        // empty error text.
        QCOMPARE(response->error.value_or(QString()), error);
    }

    // Each row names the record type its data object decodes into. The test wraps that object in a
    // valid envelope, so any failure comes from the record and is reported under $.data.
    void signInStepReplies_data()
    {
        QTest::addColumn<QString>("record");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("failurePath");

        const QString signIn = QStringLiteral("SignInResponse");
        const QString oauth = QStringLiteral("OAuthAuthorizationResponse");
        const QString pg = QStringLiteral("PGTokenResponse");
        // In SignInResponse the token may be missing or null, while redirect is required and a
        // token that is present must be text.
        QTest::newRow("sign-in without token")
            << signIn << QByteArray(R"({"redirect": "ampwright:callback?code=abc"})") << QString();
        QTest::newRow("sign-in with null token")
            << signIn << QByteArray(R"({"token": null, "redirect": "r"})") << QString();
        QTest::newRow("sign-in without redirect")
            << signIn << QByteArray(R"({"token": "t"})") << QStringLiteral("$.data.redirect");
        QTest::newRow("sign-in token as number")
            << signIn << QByteArray(R"({"token": 1, "redirect": "r"})") << QStringLiteral("$.data.token");
        QTest::newRow("exchange complete")
            << oauth << QByteArray(R"({"access_token": "a", "token_type": "Bearer", "refresh_token": "r"})")
            << QString();
        QTest::newRow("exchange without access token")
            << oauth << QByteArray(R"({"token_type": "Bearer", "refresh_token": "r"})")
            << QStringLiteral("$.data.access_token");
        QTest::newRow("exchange without token type")
            << oauth << QByteArray(R"({"access_token": "a", "refresh_token": "r"})")
            << QStringLiteral("$.data.token_type");
        QTest::newRow("exchange without refresh token")
            << oauth << QByteArray(R"({"access_token": "a", "token_type": "Bearer"})")
            << QStringLiteral("$.data.refresh_token");
        // Keys are matched exactly: the camelCase accessToken is not read, so access_token is
        // reported as missing.
        QTest::newRow("exchange in camel case")
            << oauth << QByteArray(R"({"accessToken": "a", "token_type": "Bearer", "refresh_token": "r"})")
            << QStringLiteral("$.data.access_token");
        QTest::newRow("PG token") << pg << QByteArray(R"({"token": "eyJ.x.y"})") << QString();
        // Unlike SignInResponse, PGTokenResponse does not accept a null token.
        QTest::newRow("PG token null")
            << pg << QByteArray(R"({"token": null})") << QStringLiteral("$.data.token");
    }

    void signInStepReplies()
    {
        QFETCH(QString, record);
        QFETCH(QByteArray, data);
        QFETCH(QString, failurePath);
        // The row text is spliced in raw, so each data value must be valid JSON on its own.
        const QByteArray json = R"({"status": 1, "data": )" + data + "}";

        // The record is a template argument and cannot be picked at run time from a table column,
        // so the test branches on its name.
        if (record == QLatin1String("SignInResponse")) {
            const auto response = APIResponse<SignInResponse>::fromJson(json);
            checkFailure(errorOf(response), failurePath);
            // Every succeeding SignInResponse row supplies a non-empty redirect, so this checks
            // that the field was really filled.
            if (response)
                QVERIFY(!response->data->redirect.isEmpty());
        } else if (record == QLatin1String("OAuthAuthorizationResponse")) {
            const auto response = APIResponse<OAuthAuthorizationResponse>::fromJson(json);
            checkFailure(errorOf(response), failurePath);
            // All succeeding exchange rows use the same values "a", "Bearer" and "r", so one set
            // of comparisons serves them all.
            if (response) {
                QCOMPARE(response->data->accessToken, QStringLiteral("a"));
                QCOMPARE(response->data->tokenType, QStringLiteral("Bearer"));
                QCOMPARE(response->data->refreshToken, QStringLiteral("r"));
            }
        } else {
            const auto response = APIResponse<PGTokenResponse>::fromJson(json);
            checkFailure(errorOf(response), failurePath);
            if (response)
                QCOMPARE(response->data->token, QStringLiteral("eyJ.x.y"));
        }
    }

    // Decodes a full account reply from a fixture file and checks every field, including optional
    // ones that come back empty.
    void readsAnAccount()
    {
        const auto response = APIResponse<User>::fromJson(fixture("account-user-me-envelope.json"));
        // The decode error is the failure message, so a broken fixture reports the path where
        // decoding stopped.
        QVERIFY2(response, qPrintable(errorOf(response)));
        // data is optional in the envelope, so it is checked before being dereferenced below.
        QVERIFY(response->data);
        const User &user = *response->data;
        QCOMPARE(user.id, QStringLiteral("5f1e0c2a9b"));
        // userId matching id fits the rule shown in accountDefaultsAndFailures, where _id fills
        // userId when user_id is absent.
        QCOMPARE(user.userId, QStringLiteral("5f1e0c2a9b"));
        QCOMPARE(user.username, QStringLiteral("riffmaster"));
        QCOMPARE(user.email, QStringLiteral("riff@example.test"));
        QCOMPARE(user.facebookId, std::nullopt);
        QCOMPARE(user.metadata.gdpr, true);
        QCOMPARE(user.metadata.country, std::optional<QString>(QStringLiteral("NL")));
        QCOMPARE(user.fullName, QStringLiteral("Rita Riff"));
        QCOMPARE(user.title, std::optional<QString>(QStringLiteral("Guitarist")));
        QCOMPARE(user.isEmailVerified, true);
        QCOMPARE(user.locale, std::optional<QString>(QStringLiteral("nl_NL")));
        QCOMPARE(user.followSummary.zozav.following, 12);
        QCOMPARE(user.followSummary.zozav.follower, 340);
        QCOMPARE(user.avatar.image,
            std::optional<QString>(QStringLiteral("https://images.example.test/a/5f1e.png")));
        QCOMPARE(user.avatar.thumbnail, std::nullopt);
    }

    // Rows decoded with User::fromJson directly, without an envelope, so failure paths start at $
    // and not at $.data.
    void accountDefaultsAndFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failurePath");
        // Expected username, full name and user id when it decodes.
        QTest::addColumn<QStringList>("names");

        // Builds the names column in the order username, full name, user id, which matches the
        // indices read in accountDefaultsAndFailures.
        const auto names = [](const char *username, const char *fullName, const char *userId) {
            return QStringList { QString::fromUtf8(username), QString::fromUtf8(fullName),
                QString::fromUtf8(userId) };
        };
        // An empty object decodes: missing text fields default to empty and missing flags to
        // false.
        QTest::newRow("empty object") << QByteArray("{}") << QString() << names("", "", "");
        // null under every key, nested objects included, decodes the same as the empty object.
        QTest::newRow("every key null") << QByteArray(
            R"({"_id": null, "email": null, "username": null, "full_name": null, "metadata": null,
                              "is_email_verified": null, "followSummary": null, "avatar": null, "auth": null})")
                                        << QString() << names("", "", "");
        // With no username or full_name, email fills both, and userId falls back to _id.
        QTest::newRow("email stands in for username and full name") << QByteArray(
            R"({"_id": "u1", "email": "a@b.test"})") << QString() << names("a@b.test", "a@b.test", "u1");
        // An empty last_name is left out instead of adding a trailing space, so the full name is
        // "Ann". With no username, email stands in for it.
        QTest::newRow("first name alone")
            << QByteArray(R"({"email": "a@b.test", "first_name": "Ann", "last_name": ""})") << QString()
            << names("a@b.test", "Ann", "");
        QTest::newRow("last name alone") << QByteArray(R"({"username": "ann", "last_name": "Lee"})")
                                         << QString() << names("ann", "Lee", "");
        // First and last names are joined with one space: "Ann" and "Lee" give "Ann Lee".
        QTest::newRow("both names") << QByteArray(
            R"({"username": "ann", "first_name": "Ann", "last_name": "Lee"})")
                                    << QString() << names("ann", "Ann Lee", "");
        // A full_name key takes precedence even when it is empty, so the result is "" and not "Ann
        // Lee".
        QTest::newRow("empty full name wins")
            << QByteArray(R"({"username": "ann", "first_name": "Ann", "last_name": "Lee", "full_name": ""})")
            << QString() << names("ann", "", "");
        // When user_id is present it wins over _id.
        QTest::newRow("own user id") << QByteArray(R"({"_id": "u1", "user_id": "legacy-7"})") << QString()
                                     << names("", "", "legacy-7");
        // Values under auth, preset_data and presetData are not type-checked, so a number or an
        // array there still decodes.
        QTest::newRow("anything under auth and preset data")
            << QByteArray(R"({"auth": 5, "preset_data": [1, 2], "presetData": null})") << QString()
            << names("", "", "");
        // Typed fields fail with their own path. Failing rows use an empty names list because that
        // list is never read.
        QTest::newRow("text under is_email_verified")
            << QByteArray(R"({"is_email_verified": "yes"})") << QStringLiteral("$.is_email_verified")
            << QStringList();
        QTest::newRow("number as email")
            << QByteArray(R"({"email": 7})") << QStringLiteral("$.email") << QStringList();
        // metadata may be absent, but when it is present its gdpr flag is required.
        QTest::newRow("metadata without gdpr") << QByteArray(R"({"metadata": {"country": "DE"}})")
                                               << QStringLiteral("$.metadata.gdpr") << QStringList();
        // An empty followSummary object fails because the zozav key is missing.
        QTest::newRow("empty followSummary") << QByteArray(R"({"followSummary": {}})")
                                             << QStringLiteral("$.followSummary.zozav") << QStringList();
        // A failing camelCase followSummary is not replaced by a valid follow_summary. The
        // fallback applies only when followSummary is absent or null.
        QTest::newRow("bad followSummary is not rescued") << QByteArray(
            R"({"followSummary": {}, "follow_summary": {"zozav": {"following": 1, "follower": 2, "followed": true}}})")
                                                          << QStringLiteral("$.followSummary.zozav")
                                                          << QStringList();
        // followed is required, even though no row checks its value.
        QTest::newRow("follow counts without followed")
            << QByteArray(R"({"follow_summary": {"zozav": {"following": 1, "follower": 2}}})")
            << QStringLiteral("$.follow_summary.zozav.followed") << QStringList();
        // Counts must be whole numbers: 2.5 fails instead of being truncated.
        QTest::newRow("fractional follower count")
            << QByteArray(
                   R"({"follow_summary": {"zozav": {"following": 1, "follower": 2.5, "followed": true}}})")
            << QStringLiteral("$.follow_summary.zozav.follower") << QStringList();
        QTest::newRow("avatar image as number")
            << QByteArray(R"({"avatar": {"image": 1}})") << QStringLiteral("$.avatar.image") << QStringList();
        // birthday is read as optional text, so an object there fails.
        QTest::newRow("optional text as object")
            << QByteArray(R"({"birthday": {}})") << QStringLiteral("$.birthday") << QStringList();
    }

    void accountDefaultsAndFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failurePath);
        QFETCH(QStringList, names);

        const Result<User> user = User::fromJson(json);
        checkFailure(errorOf(user), failurePath);
        // Returning here also avoids indexing names, which is empty in failing rows.
        if (!user)
            return;
        QCOMPARE(user->username, names[0]);
        QCOMPARE(user->fullName, names[1]);
        QCOMPARE(user->userId, names[2]);
        // Every succeeding row omits these fields or sets them to null, so their defaults (false,
        // false, nullopt and an empty avatar) are checked here for all rows.
        QCOMPARE(user->isEmailVerified, false);
        QCOMPARE(user->metadata.gdpr, false);
        QCOMPARE(user->metadata.country, std::nullopt);
        QVERIFY(!user->avatar.image && !user->avatar.thumbnail);
    }

    // The following count shows which key was used: 3 comes from followSummary and 9 from
    // follow_summary.
    void followSummaryFallsBackToSnakeCase_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("following");

        QTest::newRow("camel case only") << QByteArray(
            R"({"followSummary": {"zozav": {"following": 3, "follower": 0, "followed": false}}})")
                                         << qint64(3);
        QTest::newRow("camel case wins")
            << QByteArray(R"({"followSummary": {"zozav": {"following": 3, "follower": 0, "followed": false}},
                              "follow_summary": {"zozav": {"following": 9, "follower": 0, "followed": false}}})")
            << qint64(3);
        QTest::newRow("null camel case uses snake case") << QByteArray(R"({"followSummary": null,
                              "follow_summary": {"zozav": {"following": 9, "follower": 0, "followed": true}}})")
                                                         << qint64(9);
        // With neither key present, the count defaults to 0.
        QTest::newRow("neither") << QByteArray("{}") << qint64(0);
    }

    void followSummaryFallsBackToSnakeCase()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, following);
        const Result<User> user = User::fromJson(json);
        QVERIFY2(user, qPrintable(errorOf(user)));
        QCOMPARE(user->followSummary.zozav.following, following);
    }

    // Both success and num_likes are required and strictly typed.
    void likeReply_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("failurePath");

        QTest::newRow("liked") << QByteArray(R"({"success": true, "num_likes": 43})") << QString();
        QTest::newRow("no count") << QByteArray(R"({"success": true})") << QStringLiteral("$.num_likes");
        // success must be a JSON boolean; 1 is not taken as true.
        QTest::newRow("success as number")
            << QByteArray(R"({"success": 1, "num_likes": 4})") << QStringLiteral("$.success");
        QTest::newRow("fractional count")
            << QByteArray(R"({"success": true, "num_likes": 4.5})") << QStringLiteral("$.num_likes");
        // The value is exactly the smallest qint64, yet the row still expects a failure at
        // $.num_likes.
        QTest::newRow("count at -2^63")
            << QByteArray(R"({"success": true, "num_likes": -9223372036854775808})")
            << QStringLiteral("$.num_likes");
    }

    void likeReply()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, failurePath);
        const Result<CloudToneLikeResponse> reply = CloudToneLikeResponse::fromJson(json);
        checkFailure(errorOf(reply), failurePath);
        // "liked" is the only row that succeeds, so the fixed 43 is its num_likes.
        if (reply) {
            QCOMPARE(reply->success, true);
            QCOMPARE(reply->numLikes, 43);
        }
    }
};

QTEST_GUILESS_MAIN(AccountRecordsTest)
#include "tst_accountrecords.moc"
