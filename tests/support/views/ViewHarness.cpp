// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ViewHarness.h"

#include "ConnectionQmlTypes.h"
#include "ControlsStyle.h"
#include "ObservableSettings.h"
#include "ViewEnvironment.h"

#include <QDir>
#include <QImage>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlEngineExtensionPlugin>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QSGRendererInterface>
#include <QTest>

#include <cmath>

// Links in the statically built views module's plugin, so that the engine can resolve its QML
// imports.
Q_IMPORT_QML_PLUGIN(Ampwright_AmpViewsPlugin)

namespace {

// A bare file name passed to show() is appended to this prefix: "Card.qml" becomes
// "qrc:/Ampwright/AmpViews/Card.qml".
const QString viewsModule = QStringLiteral("qrc:/Ampwright/AmpViews/");

void collectTexts(const QQuickItem *item, qreal opacity, QStringList &texts)
{
    if (!item->isVisible())
        return;
    const qreal shown = opacity * item->opacity();
    if (shown <= 0.01)
        return;
    // Matches by class name, so any item derived from Text counts. Texts that are empty are
    // skipped.
    if (item->inherits("QQuickText")) {
        const QString text = item->property("text").toString();
        if (!text.isEmpty())
            texts.append(text);
    }
    for (const QQuickItem *child : item->childItems())
        collectTexts(child, shown, texts);
}

// Pre-order search that includes the root itself. It returns the first match and does not skip
// hidden items.
QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

ViewHarness::ViewHarness(ViewEnvironment &environment, QString suite)
    : m_environment(environment)
    , m_suite(std::move(suite))
{
    // Must come before the window below is created, because the scene graph backend is fixed once
    // a window exists.
    useSoftwareSceneGraph();
    useControlsStyle();
    // The engine's enums, as the application registers them.
    registerConnectionQmlTypes();
    // The qrc:/ import path lets imports find the modules embedded as resources. The environment
    // is installed before any component is created, so every view can read it.
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_environment.install(*m_engine);
    m_window = std::make_unique<QQuickWindow>();
    setAppearance(ColorScheme::Light);
}

// Deletes the view and background while the window and engine still exist. Deferred deletes are
// flushed after each step, so objects queued by deleteLater are gone before the window, and then
// the engine, that they refer to.
ViewHarness::~ViewHarness()
{
    delete m_view.data();
    delete m_background.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_engine.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ViewHarness::useSoftwareSceneGraph()
{
    // Once per process: Qt ignores (and warns about) a later request.
    static const bool chosen = [] {
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        return true;
    }();
    Q_UNUSED(chosen);
}

void ViewHarness::failOnWarnings()
{
    // Every warning text matches ".*", so any warning fails the running test.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
}

QQmlEngine &ViewHarness::engine()
{
    return *m_engine;
}

QQuickWindow *ViewHarness::window() const
{
    return m_window.get();
}

void ViewHarness::setAppearance(ColorScheme scheme, const QString &palette)
{
    m_palette = palette;
    m_environment.theme().setColorScheme(scheme);
    m_environment.settings().setColorPalette(palette);
}

QQuickItem *ViewHarness::show(const QString &file, const QVariantMap &properties, QSize size, int margin)
{
    // A name containing a colon, such as "qrc:/x.qml", is used as a URL as it is.
    const QUrl url(file.contains(QLatin1Char(':')) ? file : viewsModule + file);
    QQmlComponent component(m_engine.get(), url);
    return create(component, properties, size, margin);
}

QQuickItem *ViewHarness::create(
    QQmlComponent &component, const QVariantMap &properties, QSize size, int margin)
{
    // Components may load asynchronously, so this waits up to 5 s. Every failure here and below
    // marks the test failed and returns null.
    if (!QTest::qWaitFor([&] { return !component.isLoading(); }, 5000)) {
        QTest::qFail("the view did not finish loading", __FILE__, __LINE__);
        return nullptr;
    }
    if (component.isError()) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    QVariantMap initial = properties;
    // Always injected, replacing any caller property of the same name.
    initial.insert(QStringLiteral("environment"), QVariant::fromValue(&m_environment));
    QObject *created = component.createWithInitialProperties(initial);
    if (!created) {
        QTest::qFail(qPrintable(component.errorString()), __FILE__, __LINE__);
        return nullptr;
    }
    return place(created, size, margin);
}

QQuickItem *ViewHarness::showSource(
    const QByteArray &qml, const QVariantMap &properties, QSize size, int margin)
{
    QQmlComponent component(m_engine.get());
    // Gives the inline source a URL under qrc:/, against which its relative references resolve.
    component.setData(qml, QUrl(QStringLiteral("qrc:/ViewHarness/Host.qml")));
    return create(component, properties, size, margin);
}

// Takes ownership of `created`; an object that is not an item is deleted. Only one view is hosted
// at a time: the previous one is deleted first.
QQuickItem *ViewHarness::place(QObject *created, QSize size, int margin)
{
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        delete created;
        QTest::qFail("the view is not an Item", __FILE__, __LINE__);
        return nullptr;
    }
    delete m_view.data();
    m_window->resize(size);
    // Built once on the first placement, then reused and only resized for later views.
    if (!m_background) {
        QQmlComponent background(m_engine.get(), QUrl(viewsModule + QStringLiteral("ThemeBackground.qml")));
        m_background = qobject_cast<QQuickItem *>(background.create());
        if (!m_background) {
            QTest::qFail(qPrintable(background.errorString()), __FILE__, __LINE__);
            return nullptr;
        }
        m_background->setParentItem(m_window->contentItem());
    }
    m_background->setSize(size);
    // Under the background, whose palette the controls take.
    item->setParentItem(m_background);
    item->setPosition(QPointF(margin, margin));
    item->setWidth(size.width() - 2 * margin);
    // A height of zero or less means "fit the content". With width 400, margin 16 and an implicit
    // height of 120.3, the view gets 120.3 and the window ceil(120.3)+32 = 153.
    if (size.height() > 0) {
        item->setHeight(size.height() - 2 * margin);
    } else {
        // As tall as the view wants to be at this width.
        QTest::qWait(1);
        item->setHeight(item->implicitHeight());
        size.setHeight(int(std::ceil(item->implicitHeight())) + 2 * margin);
        m_window->resize(size);
        m_background->setSize(size);
    }
    m_view = item;
    // The window is shown and awaited only on the first placement.
    if (!m_window->isVisible()) {
        m_window->show();
        if (!QTest::qWaitForWindowExposed(m_window.get()))
            QTest::qFail("the window was never exposed", __FILE__, __LINE__);
    }
    settle();
    return item;
}

void ViewHarness::settle(int ms)
{
    QTest::qWait(ms);
}

QString ViewHarness::screenshotDirectory(const QString &suite)
{
    return QStringLiteral(AMPWRIGHT_SCREENSHOT_DIR "/") + suite;
}

QString ViewHarness::grab(const QString &name)
{
    settle();
    const QImage image = m_window->grabWindow();
    // For name "card", dark mode and palette "ocean", the file is "card-dark-ocean.png" under the
    // suite's directory.
    QString file = name
        + (m_environment.colorScheme() == ColorScheme::Dark ? QStringLiteral("-dark")
                                                            : QStringLiteral("-light"));
    if (!m_palette.isEmpty())
        file += QLatin1Char('-') + m_palette;
    const QDir directory(screenshotDirectory(m_suite));
    // mkpath creates any missing directories. A failure there or an empty grab fails the test and
    // returns an empty path.
    if (!directory.mkpath(QStringLiteral(".")) || image.isNull()) {
        QTest::qFail("the window could not be grabbed", __FILE__, __LINE__);
        return {};
    }
    const QString path = directory.filePath(file + QStringLiteral(".png"));
    if (!image.save(path)) {
        QTest::qFail(qPrintable(QStringLiteral("could not write ") + path), __FILE__, __LINE__);
        return {};
    }
    return path;
}

QStringList ViewHarness::visibleTexts(const QQuickItem *root)
{
    QStringList texts;
    collectTexts(root, 1.0, texts);
    return texts;
}

QQuickItem *ViewHarness::findItem(QQuickItem *root, const QString &name)
{
    return findNamed(root, name);
}

// Only direct children are checked; the first whose "around" property points back at the item
// decides. Only that child's own visibility and opacity count.
bool ViewHarness::showsFocusRing(const QQuickItem *item)
{
    if (!item)
        return false;
    for (const QQuickItem *child : item->childItems()) {
        if (child->property("around").value<QQuickItem *>() == item)
            return child->isVisible() && child->opacity() > 0;
    }
    return false;
}

// Collects matches in pre-order, root included, whether or not they are shown.
QList<QQuickItem *> ViewHarness::findItems(QQuickItem *root, const char *className)
{
    QList<QQuickItem *> found;
    if (root->inherits(className))
        found.append(root);
    for (QQuickItem *child : root->childItems())
        found += findItems(child, className);
    return found;
}

void ViewHarness::click(QQuickItem *item)
{
    // The centre is mapped to scene coordinates and then rounded. Whatever item is topmost at that
    // point receives the click.
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(item->window(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
}
