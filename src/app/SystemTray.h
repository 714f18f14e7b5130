// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

#include <functional>
#include <memory>

// The application's icon in the desktop's system tray, behind a seam so that
// tests use a fake tray.  A tray cannot tint an icon, so dimming swaps in a
// faded picture.
class TrayItem
{
public:
    virtual ~TrayItem() = default;
    virtual void setDimmed(bool dimmed) = 0;
    virtual bool isDimmed() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;
    // A desktop notification from the icon.
    virtual void showMessage(const QString &title, const QString &text) = 0;
};

// The desktop's system tray.
class SystemTray
{
public:
    virtual ~SystemTray() = default;
    // Whether the desktop shows a tray now (it may appear later, for example
    // when the application starts at login before the desktop's panel).
    virtual bool isAvailable() const = 0;
    // A new icon, hidden, whose click (or its menu's first item) calls
    // `activated`; its menu's "Show Ampwright" calls `showWindow`.
    virtual std::unique_ptr<TrayItem> createItem(
        std::function<void()> activated, std::function<void()> showWindow)
        = 0;
};

// The real tray: QSystemTrayIcon.
class QtSystemTray final : public SystemTray
{
public:
    bool isAvailable() const override;
    std::unique_ptr<TrayItem> createItem(
        std::function<void()> activated, std::function<void()> showWindow) override;
};
