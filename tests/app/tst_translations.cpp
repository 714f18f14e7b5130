// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The interface's texts pass through the installed translation: the one of
// the user's language, read from the resources, in the QML views and in the
// C++ view-models behind them; and, with a translator that marks every text
// it is asked for, no text of the sheets is left out.
#include "AboutView.h"
#include "AppTranslator.h"
#include "AuthClientFixture.h"
#include "MarkingTranslator.h"
#include "ViewFixture.h"
#include "ViewHarness.h"

#include <QQmlEngineExtensionPlugin>
#include <QTest>
#include <QTranslator>

#include <optional>

Q_IMPORT_QML_PLUGIN(Ampwright_AppPlugin)

using namespace Qt::StringLiterals;

namespace {

const QString module = u"qrc:/Ampwright/App/"_s;

struct SheetFixture
{
    AuthClientFixture account;
    ViewFixture view { ViewServicesRig::Given { .auth = &account.auth } };
    ViewHarness harness { view.environment, u"app"_s };

    SheetFixture() { account.signOutFirst(); }
};

} // namespace

class TranslationsTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { ViewHarness::failOnWarnings(); }

    // The build puts ampwright_<language>.qm under :/i18n; a locale picks its
    // own, falls back from region to language, and keeps the source texts
    // where there is none.  The French one here is a test translation in a
    // resource directory of its own.
    void localeChoosesTheTranslation_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("directory");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("versionPrefix");
        QTest::newRow("French from Canada") << QLocale(QLocale::French, QLocale::Canada) << u":/test-i18n"_s
                                            << u"fr"_s << u"Connexion"_s << u"Édition "_s;
        QTest::newRow("German, not translated")
            << QLocale(QLocale::German, QLocale::Germany) << u":/test-i18n"_s << QString() << u"Sign In"_s
            << u"Version "_s;
        QTest::newRow("English, shipped with the application")
            << QLocale(QLocale::English, QLocale::UnitedKingdom)
            << QString::fromLatin1(AppTranslator::resourceDirectory) << u"en"_s << u"Sign In"_s
            << u"Version "_s;
    }

    void localeChoosesTheTranslation()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, directory);
        QFETCH(QString, language);
        QFETCH(QString, heading);
        QFETCH(QString, versionPrefix);

        std::optional<AppTranslator> translator(std::in_place, locale, directory);
        QCOMPARE(translator->isInstalled(), !language.isEmpty());
        QCOMPARE(translator->language(), language);
        QVERIFY(AboutView::versionLine().startsWith(versionPrefix));

        SheetFixture fixture;
        fixture.harness.show(module + u"LoginView.qml"_s, {}, QSize(640, 400), 0);
        QTRY_VERIFY(fixture.harness.visibleTexts().contains(heading));

        // Gone with its object: the source texts are back.
        translator.reset();
        QVERIFY(AboutView::versionLine().startsWith(u"Version "_s));
    }

    void everyTextOfASheetIsTranslated_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QSize>("size");
        QTest::newRow("sign-in window") << u"LoginView.qml"_s << QSize(640, 400);
        QTest::newRow("welcome sheet") << u"WelcomeTipsView.qml"_s << QSize(500, 660);
        QTest::newRow("About sheet") << u"AboutView.qml"_s << QSize(320, 0);
    }

    void everyTextOfASheetIsTranslated()
    {
        QFETCH(QString, file);
        QFETCH(QSize, size);
        MarkingTranslator marking;
        QVERIFY(QCoreApplication::installTranslator(&marking));
        SheetFixture fixture;
        QVERIFY(fixture.harness.show(module + file, {}, size, 0));
        fixture.harness.settle(300);
        const QStringList texts = fixture.harness.visibleTexts();
        QVERIFY(texts.size() >= 3);
        for (const QString &text : texts) {
            QVERIFY2(text.startsWith(u'\u00AB') && text.endsWith(u'\u00BB'),
                qPrintable(u"not through the translator: "_s + text));
        }
        QCoreApplication::removeTranslator(&marking);
    }
};

QTEST_MAIN(TranslationsTest)
#include "tst_translations.moc"
