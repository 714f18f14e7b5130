// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AuthEvent.h"
#include "AuthState.h"

#include <QtTest>

namespace {

// Builds a session whose three tokens all derive from pgToken: for "new" they are "new",
// "access-new" and "refresh-new". transition() checks the email against pgToken + "@example.com",
// so callers pass matching pairs, as stateOf and eventOf do. The fixed expiry keeps every session
// built here identical.
Session sessionFor(const QString &email, const QString &pgToken)
{
    Session session;
    session.user.email = email;
    session.tokens
        = AuthTokens { pgToken, QStringLiteral("access-") + pgToken, QStringLiteral("refresh-") + pgToken };
    session.expiresAt = QDateTime(QDate(2026, 2, 1), QTime(12, 0), Qt::UTC);
    return session;
}

// A state of the given case; a signed-in one holds the "old" session.
AuthState stateOf(AuthState::Kind kind)
{
    // The switch has no default, so a new Kind can be reported by the compiler as unhandled. The
    // return after it only covers a value outside the enum.
    switch (kind) {
    case AuthState::Kind::LoggedIn:
        return AuthState::loggedIn(sessionFor(QStringLiteral("old@example.com"), QStringLiteral("old")));
    case AuthState::Kind::Restoring:
        return AuthState::restoring();
    case AuthState::Kind::LoggedOut:
        return AuthState::loggedOut();
    case AuthState::Kind::LoggingIn:
        return AuthState::loggingIn();
    }
    // A default-constructed state, which everyClientStartsRestoring shows to be Restoring.
    return {};
}

// An event of the given case; one with a session holds the "new" session.
AuthEvent eventOf(AuthEvent::Kind kind)
{
    // The session is built on each call, and every case that carries one gets this same "new"
    // session, so transition() can tell it from the state's "old" one.
    const Session fresh = sessionFor(QStringLiteral("new@example.com"), QStringLiteral("new"));
    switch (kind) {
    case AuthEvent::Kind::RestoreSucceeded:
        return AuthEvent::restoreSucceeded(fresh);
    case AuthEvent::Kind::LoginSucceeded:
        return AuthEvent::loginSucceeded(fresh);
    case AuthEvent::Kind::TokenRefreshed:
        return AuthEvent::tokenRefreshed(fresh);
    case AuthEvent::Kind::RestoreFailed:
        return AuthEvent::restoreFailed();
    case AuthEvent::Kind::LoginRequested:
        return AuthEvent::loginRequested();
    case AuthEvent::Kind::LoginFailed:
        return AuthEvent::loginFailed();
    case AuthEvent::Kind::LoggedOut:
        return AuthEvent::loggedOut();
    }
    // Reached only for a value outside the enum; logging out is the fallback.
    return AuthEvent::loggedOut();
}

} // namespace

class TestAuthState : public QObject
{
    Q_OBJECT

private slots:
    // Every case meets every event.  "old" is the session the state already
    // held, "new" the event's; an event that does not apply changes nothing.
    void transition_data()
    {
        using S = AuthState::Kind;
        using E = AuthEvent::Kind;
        QTest::addColumn<AuthState::Kind>("from");
        QTest::addColumn<AuthEvent::Kind>("event");
        QTest::addColumn<AuthState::Kind>("to");
        QTest::addColumn<QString>("sessionToken"); // pgToken of the resulting session, "" for none

        // Fields are ordered event first so the table below reads grouped by event; the loop maps
        // them onto the columns in from, event, to order.
        struct Row
        {
            E event;
            S from;
            S to;
            const char *token;
        };
        // Seven events by four states gives 28 rows, one for each pair. For example,
        // TokenRefreshed in LoggedIn yields "new" because the session is replaced, while
        // LoginSucceeded in LoggedIn keeps "old" because it does not apply there.
        const Row rows[] = {
            { E::RestoreSucceeded, S::LoggedIn, S::LoggedIn, "old" },
            { E::RestoreSucceeded, S::Restoring, S::LoggedIn, "new" },
            { E::RestoreSucceeded, S::LoggedOut, S::LoggedOut, "" },
            { E::RestoreSucceeded, S::LoggingIn, S::LoggingIn, "" },
            { E::LoginSucceeded, S::LoggedIn, S::LoggedIn, "old" },
            { E::LoginSucceeded, S::Restoring, S::Restoring, "" },
            { E::LoginSucceeded, S::LoggedOut, S::LoggedOut, "" },
            { E::LoginSucceeded, S::LoggingIn, S::LoggedIn, "new" },
            { E::TokenRefreshed, S::LoggedIn, S::LoggedIn, "new" },
            { E::TokenRefreshed, S::Restoring, S::LoggedIn, "new" },
            { E::TokenRefreshed, S::LoggedOut, S::LoggedOut, "" },
            { E::TokenRefreshed, S::LoggingIn, S::LoggingIn, "" },
            { E::RestoreFailed, S::LoggedIn, S::LoggedIn, "old" },
            { E::RestoreFailed, S::Restoring, S::LoggedOut, "" },
            { E::RestoreFailed, S::LoggedOut, S::LoggedOut, "" },
            { E::RestoreFailed, S::LoggingIn, S::LoggingIn, "" },
            { E::LoginRequested, S::LoggedIn, S::LoggedIn, "old" },
            { E::LoginRequested, S::Restoring, S::Restoring, "" },
            { E::LoginRequested, S::LoggedOut, S::LoggingIn, "" },
            { E::LoginRequested, S::LoggingIn, S::LoggingIn, "" },
            { E::LoginFailed, S::LoggedIn, S::LoggedIn, "old" },
            { E::LoginFailed, S::Restoring, S::Restoring, "" },
            { E::LoginFailed, S::LoggedOut, S::LoggedOut, "" },
            { E::LoginFailed, S::LoggingIn, S::LoggedOut, "" },
            { E::LoggedOut, S::LoggedIn, S::LoggedOut, "" },
            { E::LoggedOut, S::Restoring, S::LoggedOut, "" },
            { E::LoggedOut, S::LoggedOut, S::LoggedOut, "" },
            { E::LoggedOut, S::LoggingIn, S::LoggedOut, "" },
        };
        for (const Row &row : rows) {
            // Row names come from the log descriptions, so a name reads like
            // "loginSucceeded(<private>) in loggedIn(<private>)" with no email in it. Each pair
            // occurs once, so names stay unique.
            const QString name = eventOf(row.event).logDescription() + QStringLiteral(" in ")
                + stateOf(row.from).logDescription();
            QTest::newRow(qPrintable(name))
                << row.from << row.event << row.to << QString::fromLatin1(row.token);
        }
    }

    void transition()
    {
        QFETCH(AuthState::Kind, from);
        QFETCH(AuthEvent::Kind, event);
        QFETCH(AuthState::Kind, to);
        QFETCH(QString, sessionToken);

        // A fresh state per row; it is compared again after applying to show it was not changed.
        const AuthState before = stateOf(from);
        const AuthState after = before.applying(eventOf(event));
        QCOMPARE(after.kind(), to);
        // isLoggedIn must agree with the case; it is true exactly for LoggedIn.
        QCOMPARE(after.isLoggedIn(), to == AuthState::Kind::LoggedIn);
        // An empty expected token means the resulting state must hold no session at all.
        if (sessionToken.isEmpty()) {
            QVERIFY(!after.session());
        } else {
            QVERIFY(after.session());
            QCOMPARE(after.session()->tokens.pgToken, sessionToken);
            QCOMPARE(after.session()->user.email, sessionToken + QStringLiteral("@example.com"));
        }
        // Applying is pure: the state it started from is untouched.
        QCOMPARE(before.kind(), from);
    }

    void everyClientStartsRestoring()
    {
        // Built twice, with no factory call, so the bare constructor is what is under test.
        QCOMPARE(AuthState().kind(), AuthState::Kind::Restoring);
        QVERIFY(!AuthState().session());
    }

    // Trace: restoring plus restoreFailed gives LoggedOut, loginRequested gives LoggingIn,
    // loggedOut gives LoggedOut, and loginSucceeded in LoggedOut changes nothing, matching the
    // table's row for that pair.
    void signInThenLogoutThenLateSuccess()
    {
        const Session session = sessionFor(QStringLiteral("a@example.com"), QStringLiteral("t"));
        AuthState state = AuthState::restoring().applying(AuthEvent::restoreFailed());
        state = state.applying(AuthEvent::loginRequested());
        QCOMPARE(state.kind(), AuthState::Kind::LoggingIn);
        // A logout while the sign-in is in flight wins; its late success is ignored.
        state = state.applying(AuthEvent::loggedOut());
        state = state.applying(AuthEvent::loginSucceeded(session));
        QCOMPARE(state.kind(), AuthState::Kind::LoggedOut);
        QVERIFY(!state.session());
    }

    // Two signed-in states with different sessions are equal, so equality looks at the case alone;
    // caseDiffers gives the opposite answer in every pair checked here.
    void equalityComparesCasesOnly()
    {
        const AuthState a
            = AuthState::loggedIn(sessionFor(QStringLiteral("a@example.com"), QStringLiteral("a")));
        const AuthState b
            = AuthState::loggedIn(sessionFor(QStringLiteral("b@example.com"), QStringLiteral("b")));
        QVERIFY(a == b);
        QVERIFY(!AuthState::caseDiffers(a, b));
        QVERIFY(!(a == AuthState::loggingIn()));
        QVERIFY(AuthState::caseDiffers(a, AuthState::loggingIn()));
        QVERIFY(AuthState::loggedOut() == AuthState::loggedOut());
        QVERIFY(AuthState::caseDiffers(AuthState::loggingIn(), AuthState::loggedOut()));
        QVERIFY(AuthState::caseDiffers(AuthState::restoring(), AuthState::loggedOut()));
    }

    // Every case of a state and of an event: as the interface shows it, and
    // as the log gets it, with no email address.
    void descriptions_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("logDescription");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("expectedInLog");
        // The mixed-case email lets the case-insensitive check in descriptions() catch a leak of
        // the address in any casing.
        const Session session = sessionFor(QStringLiteral("Someone@Example.com"), QStringLiteral("t"));
        // A generic lambda, so the same helper takes both AuthState and AuthEvent; each must offer
        // description() and logDescription().
        const auto row = [](const char *name, const auto &subject, const char *expected, const char *inLog) {
            QTest::newRow(name) << subject.description() << subject.logDescription()
                                << QString::fromLatin1(expected) << QString::fromLatin1(inLog);
        };
        // Only the cases that carry a session differ between the two texts: the interface shows
        // the email, and the log shows "<private>".
        row("state loggedIn", AuthState::loggedIn(session), "loggedIn(Someone@Example.com)",
            "loggedIn(<private>)");
        row("state restoring", AuthState::restoring(), "restoring", "restoring");
        row("state loggedOut", AuthState::loggedOut(), "loggedOut", "loggedOut");
        row("state loggingIn", AuthState::loggingIn(), "loggingIn", "loggingIn");
        row("event restoreSucceeded", AuthEvent::restoreSucceeded(session),
            "restoreSucceeded(Someone@Example.com)", "restoreSucceeded(<private>)");
        row("event loginSucceeded", AuthEvent::loginSucceeded(session), "loginSucceeded(Someone@Example.com)",
            "loginSucceeded(<private>)");
        row("event tokenRefreshed", AuthEvent::tokenRefreshed(session), "tokenRefreshed(Someone@Example.com)",
            "tokenRefreshed(<private>)");
        row("event restoreFailed", AuthEvent::restoreFailed(), "restoreFailed", "restoreFailed");
        row("event loginRequested", AuthEvent::loginRequested(), "loginRequested", "loginRequested");
        row("event loginFailed", AuthEvent::loginFailed(), "loginFailed", "loginFailed");
        row("event loggedOut", AuthEvent::loggedOut(), "loggedOut", "loggedOut");
    }

    void descriptions()
    {
        QFETCH(QString, description);
        QFETCH(QString, logDescription);
        QFETCH(QString, expected);
        QFETCH(QString, expectedInLog);
        QCOMPARE(description, expected);
        QCOMPARE(logDescription, expectedInLog);
        // Beyond the exact match, no casing of the email's local part may appear in any log text.
        QVERIFY(!logDescription.contains(QLatin1String("someone"), Qt::CaseInsensitive));
    }
};

// Runs the tests under a QCoreApplication with no GUI.
QTEST_GUILESS_MAIN(TestAuthState)
#include "tst_authstate.moc"
