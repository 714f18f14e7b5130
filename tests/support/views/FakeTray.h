// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// A system tray that is there (unless told otherwise) and records what the
// application asks of it, with the one icon it made.

#include "SystemTray.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

struct FakeTrayItem final : TrayItem
{
    std::function<void()> activated;
    std::function<void()> showWindow;
    bool dimmed = false;
    bool visible = false;
    // "title: text" of every message shown.
    QStringList messages;

    void setDimmed(bool value) override { dimmed = value; }
    bool isDimmed() const override { return dimmed; }
    void setVisible(bool value) override { visible = value; }
    bool isVisible() const override { return visible; }
    void showMessage(const QString &title, const QString &text) override
    {
        messages.append(title + QStringLiteral(": ") + text);
    }
};

struct FakeTray final : SystemTray
{
    bool available = true;
    int created = 0;
    // The icon made last (owned by whoever asked for it).
    FakeTrayItem *item = nullptr;

    bool isAvailable() const override { return available; }
    std::unique_ptr<TrayItem> createItem(
        std::function<void()> activated, std::function<void()> showWindow) override
    {
        ++created;
        auto made = std::make_unique<FakeTrayItem>();
        made->activated = std::move(activated);
        made->showWindow = std::move(showWindow);
        item = made.get();
        return made;
    }
};
