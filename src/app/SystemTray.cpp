// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemTray.h"

#include "Symbols.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

QIcon amplifierIcon(const QColor &color)
{
    QIcon icon;
    for (const int size : { 16, 22, 24, 32, 48, 64 })
        icon.addPixmap(
            QPixmap::fromImage(Symbols::render(QStringLiteral("amplifier"), color, QSize(size, size))));
    return icon;
}

class QtTrayItem final : public TrayItem
{
public:
    QtTrayItem(std::function<void()> activated, std::function<void()> showWindow)
    {
        const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
        QColor faded = color;
        faded.setAlphaF(0.4f);
        m_normal = amplifierIcon(color);
        m_dimmed = amplifierIcon(faded);
        m_icon.setIcon(m_normal);
        m_icon.setToolTip(QCoreApplication::translate("SystemTray", "Ampwright"));
        // Some trays only open a menu; its first item does what a click does.
        QAction *toggle
            = m_menu.addAction(QCoreApplication::translate("SystemTray", "Toggle Floating Panel"));
        QObject::connect(toggle, &QAction::triggered, toggle, [activated] { activated(); });
        // The way back to a closed main window.
        QAction *show = m_menu.addAction(QCoreApplication::translate("SystemTray", "Show Ampwright"));
        QObject::connect(show, &QAction::triggered, show, [showWindow] { showWindow(); });
        m_icon.setContextMenu(&m_menu);
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon,
            [activated](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    activated();
            });
    }

    void setDimmed(bool dimmed) override
    {
        m_isDimmed = dimmed;
        m_icon.setIcon(dimmed ? m_dimmed : m_normal);
    }
    bool isDimmed() const override { return m_isDimmed; }
    void setVisible(bool visible) override
    {
        m_wanted = visible;
        // Without a tray Qt falls back to the X11 tray protocol, which waits
        // for a tray to appear; elsewhere (Wayland) that fallback cannot work
        // and only complains, so the icon waits for a tray instead.
        if (visible && !QSystemTrayIcon::isSystemTrayAvailable()
            && QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        m_icon.setVisible(visible);
    }
    bool isVisible() const override { return m_wanted; }
    void showMessage(const QString &title, const QString &text) override
    {
        m_icon.showMessage(title, text, m_normal);
    }

private:
    QMenu m_menu;
    QSystemTrayIcon m_icon;
    QIcon m_normal;
    QIcon m_dimmed;
    bool m_isDimmed = false;
    bool m_wanted = false;
};

} // namespace

bool QtSystemTray::isAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

std::unique_ptr<TrayItem> QtSystemTray::createItem(
    std::function<void()> activated, std::function<void()> showWindow)
{
    return std::make_unique<QtTrayItem>(std::move(activated), std::move(showWindow));
}
