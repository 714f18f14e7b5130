// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SimulatedApp.h"

#include "AppSettings.h"
#include "AuthClient.h"
#include "CredentialStore.h"
#include "HomeView.h"
#include "KeychainCredentialStore.h"
#include "ManagerState.h"
#include "ProcessEnvironment.h"
#include "SimulatedAmp.h"
#include "SimulatedAmpParts.h"
#include "SimulatedCentral.h"
#include "SystemClock.h"
#include "ToneShareStandIn.h"
#include "TonesStore.h"
#include "ViewEnvironment.h"
#include "ViewHarness.h"
#include "ZozavBLEManager.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlApplicationEngine>
#include <QSettings>
#include <QTest>

#include <limits>

namespace {

// Walks the visual tree through childItems() rather than QObject children, depth first with each
// parent before its children, and appends every item whose objectName matches, the starting item
// included.
void collectNamed(QQuickItem *item, const QString &name, QList<QQuickItem *> &found)
{
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        collectNamed(child, name, found);
}

// Deletes every entry under the application's keyring service; a CredentialStoreError is only
// logged, so the task still finishes normally, while any other exception goes on to the awaiting
// caller.
QCoro::Task<void> clearKeyring()
{
    KeychainCredentialStore store(QLatin1String(KeychainCredentialStore::applicationService));
    try {
        co_await store.deleteAll();
    } catch (const CredentialStoreError &error) {
        qWarning().noquote() << "the keyring could not be cleared:" << error.errorDescription();
    }
}

} // namespace

std::unique_ptr<TrayItem> RecordingTray::createItem(
    std::function<void()> activated, std::function<void()> showWindow)
{
    // The raw pointer is kept for the tests while ownership goes to the caller, so m_item is only
    // good while whoever asked for the item still holds it.
    auto item = std::make_unique<RecordingTrayItem>(std::move(activated), std::move(showWindow));
    m_item = item.get();
    return item;
}

SimulatedApp::SimulatedApp()
    : SimulatedApp(Options {})
{
}

SimulatedApp::SimulatedApp(Options options)
{
    ZozavApp::setUpIdentity();
    // An empty home path means a fresh home, and only a fresh home clears the keyring, and only
    // when the throw-away keyring variable is set; a home that is handed in is reused as it is.
    const bool fresh = options.home.isEmpty();
    m_home = fresh ? std::make_unique<TemporaryHome>() : std::make_unique<TemporaryHome>(options.home);
    if (options.seenWelcomeTips)
        QSettings().setValue(QLatin1String(AppSettings::hasSeenWelcomeTipsKey), true);
    if (fresh && hasThrowAwayKeyring())
        clearApplicationKeyring();

    QUrl userBase = options.userApiBase;
    QUrl contentBase = options.contentApiBase;
    if (userBase.isEmpty() || contentBase.isEmpty()) {
        m_serviceClock = std::make_unique<SystemClock>();
        m_standIn = std::make_unique<ToneShareStandIn>(*m_serviceClock);
        if (!m_standIn->start())
            qWarning("the stand-in services could not listen on loopback");
        userBase = m_standIn->userBaseUrl();
        contentBase = m_standIn->contentBaseUrl();
    }

    // The process's own variables, as the executable would see them, with
    // the services on loopback and none of the automatic sign-in.
    QHash<QString, QString> environment = processEnvironment();
    // Every inherited variable named with the ZOZAV_ prefix goes, whatever its value; the inserts
    // that follow then override any inherited variable of the same name.
    environment.removeIf([](const QHash<QString, QString>::iterator it) {
        return it.key().startsWith(QLatin1String("ZOZAV_"));
    });
    environment.insert(QStringLiteral("AMPWRIGHT_USER_API_BASE"), userBase.toString());
    environment.insert(QStringLiteral("AMPWRIGHT_CONTENT_API_BASE"), contentBase.toString());
    // Inserting a hash overwrites matching keys, so the home's variables win over both the
    // process's own and anything inserted before them.
    environment.insert(m_home->variables());

    ZozavApp::Parts parts = simulatedAmpParts();
    // Taken before adjustParts runs, and null if the central the parts came with is not a
    // SimulatedCentral.
    m_central = dynamic_cast<SimulatedCentral *>(parts.central.get());
    auto tray = std::make_unique<RecordingTray>();
    m_tray = tray.get();
    parts.tray = std::move(tray);
    parts.environment = std::move(environment);
    // Runs last, so a test can replace anything built above, the recording tray and the
    // environment included, before the application is made from the parts.
    if (options.adjustParts)
        options.adjustParts(parts);
    m_app = std::make_unique<ZozavApp>(std::move(parts));
}

SimulatedApp::~SimulatedApp()
{
    // Lets page loads and picture downloads end before the application
    // goes: a task still waiting on a reply when its network goes never
    // resumes.
    const TonesStore &store = m_app->tonesStore();
    (void)QTest::qWaitFor([&store] { return !store.isLoading(); }, 5000);
    QTest::qWait(200);
    m_app.reset();
    QTest::qWait(20);
    m_standIn.reset();
}

bool SimulatedApp::hasThrowAwayKeyring()
{
    // Only whether the variable is set counts; its value, even an empty one, is ignored.
    return qEnvironmentVariableIsSet("AMPWRIGHT_IN_TEST_SESSION");
}

// The scene graph and colour scheme are chosen before the main window loads so that its first
// frame is drawn with them; each failure warns and returns false before settle runs.
bool SimulatedApp::start(ColorScheme scheme)
{
    ViewHarness::useSoftwareSceneGraph();
    setColorScheme(scheme);
    if (!m_app->showMainWindow()) {
        qWarning("the main window could not be loaded");
        return false;
    }
    if (!window() || !QTest::qWaitForWindowExposed(window())) {
        qWarning("the main window never came on screen");
        return false;
    }
    settle();
    return true;
}

SimulatedAmp &SimulatedApp::amp(const QString &identifier) const
{
    return *m_central->peripheral(identifier)->amp();
}

QQuickWindow *SimulatedApp::window() const
{
    // The engine's first root object, or null when there is none or it is not a QQuickWindow.
    return qobject_cast<QQuickWindow *>(m_app->engine().rootObjects().value(0));
}

HomeView *SimulatedApp::homeView() const
{
    // Climbs from the sidebar through its parents and returns the first viewModel holding a
    // HomeView; null when the sidebar is not found or no ancestor has one.
    for (QQuickItem *up = findItem(QStringLiteral("sidebar")); up; up = up->parentItem()) {
        if (auto *model = up->property("viewModel").value<HomeView *>())
            return model;
    }
    return nullptr;
}

QQuickItem *SimulatedApp::findItem(const QString &objectName, QQuickWindow *in) const
{
    QQuickWindow *target = windowOr(in);
    return target ? ViewHarness::findItem(target->contentItem(), objectName) : nullptr;
}

QQuickItem *SimulatedApp::findItemIn(QQuickItem *root, const QString &objectName)
{
    return root ? ViewHarness::findItem(root, objectName) : nullptr;
}

QList<QQuickItem *> SimulatedApp::findItems(const QString &objectName, QQuickWindow *in) const
{
    QList<QQuickItem *> found;
    if (QQuickWindow *target = windowOr(in))
        collectNamed(target->contentItem(), objectName, found);
    return found;
}

// Polls until some item of that name is shown and returns the first in tree order; null if none is
// shown within timeoutMs.
QQuickItem *SimulatedApp::waitForItem(const QString &objectName, int timeoutMs, QQuickWindow *in) const
{
    QQuickItem *found = nullptr;
    waitFor(
        [&] {
            for (QQuickItem *item : findItems(objectName, in)) {
                if (isShown(item)) {
                    found = item;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

QObject *SimulatedApp::findObject(const QString &objectName, QQuickWindow *in) const
{
    QQuickWindow *target = windowOr(in);
    return target ? target->findChild<QObject *>(objectName) : nullptr;
}

QStringList SimulatedApp::texts(QQuickWindow *in) const
{
    QQuickWindow *target = windowOr(in);
    return target ? ViewHarness::visibleTexts(target->contentItem()) : QStringList();
}

bool SimulatedApp::showsText(const QString &text, QQuickWindow *in) const
{
    return texts(in).contains(text);
}

bool SimulatedApp::waitForText(const QString &text, int timeoutMs, QQuickWindow *in) const
{
    return waitFor([&] { return showsText(text, in); }, timeoutMs);
}

// An item that is visible, in a window and of positive size still counts as hidden when it or any
// ancestor is at opacity 0.01 or lower, as in a popup faded out to 0.
bool SimulatedApp::isShown(const QQuickItem *item)
{
    if (!item || !item->isVisible() || !item->window() || item->width() <= 0 || item->height() <= 0)
        return false;
    for (const QQuickItem *up = item; up; up = up->parentItem()) {
        if (up->opacity() <= 0.01)
            return false;
    }
    return true;
}

bool SimulatedApp::click(const QString &objectName, QQuickWindow *in)
{
    QQuickItem *item = nullptr;
    // The candidate is reset on each poll, so an item that was shown but got disabled or hidden
    // before the wait ended is not clicked.
    const bool ready = waitFor([&] {
        item = nullptr;
        for (QQuickItem *candidate : findItems(objectName, in)) {
            if (isShown(candidate) && candidate->isEnabled()) {
                item = candidate;
                return true;
            }
        }
        return false;
    });
    if (!ready) {
        qWarning().noquote() << "no shown and enabled item" << objectName << "to click";
        return false;
    }
    return click(item);
}

bool SimulatedApp::click(QQuickItem *item)
{
    if (!item || !isShown(item) || !item->isEnabled())
        return false;
    // The centre in scene coordinates: an 80 by 30 item at scene position (100, 200) is clicked at
    // (140, 215).
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool SimulatedApp::hover(QQuickItem *item)
{
    // Moves the pointer only, with no button pressed, so hover handlers react without any click.
    if (!isShown(item))
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseMove(item->window(), centre.toPoint());
    return true;
}

void SimulatedApp::keyClick(Qt::Key key, Qt::KeyboardModifiers modifiers, QQuickWindow *in)
{
    QTest::keyClick(windowOr(in), key, modifiers);
}

void SimulatedApp::typeText(const QString &text, QQuickWindow *in)
{
    QQuickWindow *target = windowOr(in);
    for (const QChar character : text) {
        // ASCII characters go through keyClick, which derives the key from the character; anything
        // else, such as "é", is sent as Key_unknown carrying the character as its text.
        if (character.unicode() < 0x80)
            QTest::keyClick(target, char(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(character), Qt::NoModifier);
    }
}

bool SimulatedApp::typeInto(const QString &objectName, const QString &text, QQuickWindow *in)
{
    QQuickItem *field = waitForItem(objectName, 5000, in);
    if (!field)
        return false;
    // Focus and select-all come first, so what is typed replaces the field's old text rather than
    // adding to it, and an empty text is reached by deleting the selection.
    field->forceActiveFocus(Qt::MouseFocusReason);
    QMetaObject::invokeMethod(field, "selectAll");
    if (text.isEmpty())
        keyClick(Qt::Key_Delete, Qt::NoModifier, in);
    else
        typeText(text, in);
    // False when the field ends up holding something else, as when it limits or changes what it is
    // given.
    return field->property("text").toString() == text;
}

bool SimulatedApp::waitFor(const std::function<bool()> &condition, int timeoutMs)
{
    return QTest::qWaitFor(condition, timeoutMs);
}

void SimulatedApp::settle(int ms)
{
    // Real time during which the event loop keeps running, unlike virtual time, which does not
    // move here.
    QTest::qWait(ms);
}

QQuickItem *SimulatedApp::foundAmpRow(const QString &name) const
{
    // The list is sorted by signal strength and grows as amps answer: wait
    // until every simulated amp is listed, so the row stays where it is.
    QQuickItem *row = nullptr;
    waitFor([&] {
        row = nullptr;
        int shown = 0;
        for (QQuickItem *candidate : findItems(QStringLiteral("foundAmpRow"))) {
            if (!isShown(candidate))
                continue;
            ++shown;
            if (candidate->property("name").toString() == name)
                row = candidate;
        }
        // Three is the number of amps the simulation offers; the row is only taken once all of
        // them are shown, and it stays null if the named amp never appears.
        return row && shown == 3;
    });
    settle(100);
    return row;
}

QStringList SimulatedApp::serviceListing(int route, int page) const
{
    if (!m_standIn)
        return {};
    QByteArray target;
    // Later entries overwrite earlier ones, so the target is that of the last request on this
    // route for this page.
    for (const ToneShareStandIn::JournalEntry &entry : m_standIn->journal()) {
        if (int(entry.route) == route
            && entry.request.queryValue(QStringLiteral("page")) == QString::number(page))
            target = entry.request.target;
    }
    if (target.isEmpty())
        return {};
    QNetworkAccessManager network;
    QNetworkRequest request(m_standIn->contentBaseUrl().resolved(QUrl::fromEncoded(target)));
    // Replays that request against the content base with a newly issued token lasting 600 seconds,
    // on a network manager of its own.
    request.setRawHeader("Authorization", "JWT " + m_standIn->issuePgToken(600).toUtf8());
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 5000)
        || reply->error() != QNetworkReply::NoError)
        return {};
    QStringList names;
    // Reads the body as a top-level JSON array and takes each element's name field; a body that is
    // not an array gives no names.
    for (const QJsonValue tone : QJsonDocument::fromJson(reply->readAll()).array())
        names.append(tone[QLatin1String("name")].toString());
    return names;
}

QObject *SimulatedApp::submitSignIn(
    const std::function<bool()> &whileMenuOpen, const std::function<bool()> &beforeSubmit)
{
    // Each step waits for the one before it; the first that fails, or either callback returning
    // false, ends the journey with null.
    if (!click(QStringLiteral("accountButton")))
        return nullptr;
    QObject *menu = findObject(QStringLiteral("accountMenu"));
    if (!menu || !waitFor([menu] { return menu->property("opened").toBool(); }))
        return nullptr;
    if (whileMenuOpen && !whileMenuOpen())
        return nullptr;
    // A second click this soon after the one that opened the menu would be
    // taken for a double click.
    settle(400);
    if (!click(QStringLiteral("signInItem")))
        return nullptr;
    QObject *sheet = findObject(QStringLiteral("loginSheet"));
    if (!sheet || !waitFor([sheet] { return sheet->property("opened").toBool(); }))
        return nullptr;
    // A child process of the restart journey has no stand-in of its own: the
    // parent's serves the same account.
    const ToneShareStandIn::Account account = m_standIn ? m_standIn->account() : ToneShareStandIn::Account {};
    if (!typeInto(QStringLiteral("emailField"), account.email)
        || !typeInto(QStringLiteral("passwordField"), account.password))
        return nullptr;
    if (beforeSubmit && !beforeSubmit())
        return nullptr;
    // The sign-in button is looked for under the sheet's contentItem rather than across the whole
    // window.
    auto *content = sheet->property("contentItem").value<QQuickItem *>();
    if (!click(findItemIn(content, QStringLiteral("signInButton"))))
        return nullptr;
    // The sheet is returned as soon as the button is clicked; nothing here waits for the sign-in
    // to succeed.
    return sheet;
}

bool SimulatedApp::signIn(
    const std::function<bool()> &whileMenuOpen, const std::function<bool()> &beforeSubmit)
{
    QObject *sheet = submitSignIn(whileMenuOpen, beforeSubmit);
    if (!sheet)
        return false;
    AuthClient *auth = &m_app->auth();
    // Up to 10 s for the account to sign in, then the sheet must be hidden as well.
    return waitFor([auth] { return auth->isLoggedIn(); }, 10000)
        && waitFor([sheet] { return !sheet->property("visible").toBool(); });
}

void SimulatedApp::clearApplicationKeyring()
{
    // Blocks until the keyring is cleared; QCoro::waitFor runs a nested event loop meanwhile.
    QCoro::waitFor(clearKeyring());
}

const ZozavTonePayload::Effect *SimulatedApp::ampEffect(const QString &dspId) const
{
    // The first effect in the signal path with that DSP id, or null.
    for (const ZozavTonePayload::Effect &effect : amp().currentTone().sigpath) {
        if (effect.dspId == dspId)
            return &effect;
    }
    return nullptr;
}

float SimulatedApp::ampParameter(const QString &dspId, int index) const
{
    if (const ZozavTonePayload::Effect *effect = ampEffect(dspId)) {
        for (const ZozavTonePayload::Param &param : effect->params) {
            if (param.index == index)
                return float(param.value);
        }
    }
    // NaN when the effect or the parameter index is missing; as NaN equals no number, a comparison
    // of it with an expected value fails.
    return std::numeric_limits<float>::quiet_NaN();
}

bool SimulatedApp::connectZozav40()
{
    // The found row is only clicked once all three amps are listed, so the click lands on a row
    // that has stopped moving.
    if (!click(QStringLiteral("scanButton")) || !click(foundAmpRow(QLatin1String(zozav40Name))))
        return false;
    ZozavBLEManager *ble = &m_app->ble();
    // Connected means the amp state reached Loaded within 10 s and the connection names the same
    // amp.
    return waitFor([ble] { return ble->state().amp == AmpViewState::Loaded; }, 10000)
        && ble->state().connection.name() == QLatin1String(zozav40Name);
}

QString SimulatedApp::screenshotDirectory()
{
    return QStringLiteral(AMPWRIGHT_JOURNEY_SCREENSHOT_DIR);
}

void SimulatedApp::setColorScheme(ColorScheme scheme)
{
    m_app->environment().theme().setColorScheme(scheme);
}

QString SimulatedApp::grab(const QString &step, QQuickWindow *in)
{
    QQuickWindow *target = windowOr(in);
    if (!target) {
        QTest::qFail("there is no window to grab", __FILE__, __LINE__);
        return {};
    }
    // The folder is the test function's name plus its data tag with spaces as hyphens: signIn with
    // the tag "dark tokyoNight" writes under signIn-dark-tokyoNight.
    QString test = QString::fromLatin1(QTest::currentTestFunction());
    if (const char *tag = QTest::currentDataTag(); tag && *tag)
        test += QLatin1Char('-') + QString::fromLatin1(tag).replace(QLatin1Char(' '), QLatin1Char('-'));
    const QDir directory(screenshotDirectory() + QLatin1Char('/') + test);
    if (!directory.mkpath(QStringLiteral("."))) {
        QTest::qFail(qPrintable(QStringLiteral("could not make ") + directory.path()), __FILE__, __LINE__);
        return {};
    }
    // The scheme in use is kept so that it comes back both after the two grabs and when a write
    // fails.
    const ColorScheme was = m_app->environment().colorScheme();
    QString lightPath;
    for (const ColorScheme scheme : { ColorScheme::Light, ColorScheme::Dark }) {
        setColorScheme(scheme);
        // Gives the theme change 200 ms to repaint, so the grab shows the new colours.
        settle(200);
        const bool dark = scheme == ColorScheme::Dark;
        const QString path
            = directory.filePath(step + (dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png")));
        const QImage image = target->grabWindow();
        if (image.isNull() || !image.save(path)) {
            QTest::qFail(qPrintable(QStringLiteral("could not write ") + path), __FILE__, __LINE__);
            setColorScheme(was);
            return {};
        }
        if (!dark)
            lightPath = path;
    }
    setColorScheme(was);
    settle(100);
    // Only the light picture's path is returned; the dark one sits beside it, its name ending in
    // -dark.png.
    return lightPath;
}
