// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "FloatingPanelController.h"

#include "AppLogging.h"
#include "AppSettings.h"
#include "ViewEnvironment.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QSurfaceFormat>
#include <QUrl>

#include <cmath>

namespace {

constexpr QSizeF horizontalSize(600, 56);
constexpr QSizeF verticalSize(68, 390);
constexpr qreal largerFactor = 1.2;

} // namespace

FloatingPanelController::FloatingPanelController(QSettings &settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
}

FloatingPanelController::~FloatingPanelController()
{
    // The view goes before its window.
    delete m_view;
}

bool FloatingPanelController::isVertical(const QString &orientation)
{
    return orientation == QLatin1String("vertical");
}

bool FloatingPanelController::isLarger(const QString &scale)
{
    return scale == QLatin1String("larger");
}

QSize FloatingPanelController::panelSize(bool vertical, bool larger)
{
    const QSizeF size = (vertical ? verticalSize : horizontalSize) * (larger ? largerFactor : 1.0);
    return { qRound(size.width()), qRound(size.height()) };
}

QRect FloatingPanelController::homeFrame(const QRect &available, bool vertical, bool larger)
{
    const QSize size = panelSize(vertical, larger);
    const int w = size.width();
    const int h = size.height();
    // QRect's bottom(), right() and center() are inclusive (one short of the
    // edge), so the edges are computed from x, y, width and height.
    if (vertical)
        return { available.x() + available.width() - w - edgeMargin,
            available.y() + (available.height() - h) / 2, w, h };
    return { available.x() + (available.width() - w) / 2, available.y() + available.height() - edgeMargin - h,
        w, h };
}

bool FloatingPanelController::isVertical() const
{
    return isVertical(
        m_settings.value(QStringLiteral("floatingPanelOrientation"), QStringLiteral("horizontal"))
            .toString());
}

bool FloatingPanelController::isLarger() const
{
    return isLarger(
        m_settings.value(QStringLiteral("floatingPanelScale"), QStringLiteral("default")).toString());
}

bool FloatingPanelController::isShown() const
{
    return m_panel && m_panel->isVisible();
}

bool FloatingPanelController::buildPanel(QQmlEngine &engine, ViewEnvironment &environment)
{
    if (m_panel)
        return true;
    QQmlComponent component(&engine, QUrl(QString::fromLatin1(panelViewUrl)));
    QObject *created = component.createWithInitialProperties(
        { { QStringLiteral("environment"), QVariant::fromValue(&environment) } });
    auto *view = qobject_cast<QQuickItem *>(created);
    if (!view) {
        qCWarning(lcApp).noquote() << "the floating panel could not be built:" << component.errorString();
        delete created;
        return false;
    }

    auto window = std::make_unique<QQuickWindow>();
    // The rounded corners need a window with an alpha channel, set before the
    // window is created (on X11 they also need a compositor; without one the
    // corners show the window's fill).
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    window->setColor(Qt::transparent);
    window->setFlags(
        Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window->setTitle(tr("Ampwright"));
    view->setParentItem(window->contentItem());
    connect(window.get(), &QWindow::widthChanged, view, [view](int width) { view->setWidth(width); });
    connect(window.get(), &QWindow::heightChanged, view, [view](int height) { view->setHeight(height); });
    connect(window.get(), &QWindow::visibleChanged, this, &FloatingPanelController::shownChanged);
    m_panel = std::move(window);
    m_view = view;
    positionPanel();
    view->setSize(m_panel->size());
    return true;
}

void FloatingPanelController::positionPanel()
{
    if (!m_panel)
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    m_panel->setScreen(const_cast<QScreen *>(screen));
    m_panel->setGeometry(homeFrame(screen->availableGeometry(), isVertical(), isLarger()));
}

void FloatingPanelController::toggle()
{
    if (!m_panel)
        return;
    if (m_panel->isVisible()) {
        m_panel->hide();
        return;
    }
    positionPanel();
    // A window shown again is mapped above the others; it stays there by
    // its stay-on-top flag.
    m_panel->show();
}
