// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QImage>
#include <QQuickWindow>

#include <functional>
#include <memory>

class QSGTexture;

// Textures that many items of one window draw from: a card's shadow, a
// symbol in one size and colour, a tone's picture.  Each is made once per
// window and key, from the first item that asks, and lives as long as a node
// holds it: the nodes keep it, so it goes with the last of them (at the
// latest with the window's scene graph), on the thread that renders.
//
// For updatePaintNode(), which runs while the window's GUI thread waits.
class SharedTextures
{
public:
    using Texture = std::shared_ptr<QSGTexture>;

    // The window's texture under `key`, made from `draw()` when no node
    // holds one; null when `draw()` gives a null image.
    static Texture get(QQuickWindow *window, const QByteArray &key, const std::function<QImage()> &draw,
        QQuickWindow::CreateTextureOptions options = {});

    // How many textures of `window` are alive.
    static int count(const QQuickWindow *window);
};
