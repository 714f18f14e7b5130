// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SharedTextures.h"

#include <QHash>
#include <QMutex>
#include <QSGTexture>

#include <algorithm>

namespace {

// Every window's textures, by key.  Windows may render on threads of their
// own, so one lock guards the lot; it is held only to look up and insert.
struct Registry
{
    QMutex mutex;
    QHash<const QQuickWindow *, QHash<QByteArray, std::weak_ptr<QSGTexture>>> windows;

    // Drops the entries whose textures are gone, and windows left without any.
    void prune()
    {
        for (auto window = windows.begin(); window != windows.end();) {
            window->removeIf([](const auto &entry) { return entry.value().expired(); });
            window = window->isEmpty() ? windows.erase(window) : std::next(window);
        }
    }
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

} // namespace

SharedTextures::Texture SharedTextures::get(QQuickWindow *window, const QByteArray &key,
    const std::function<QImage()> &draw, QQuickWindow::CreateTextureOptions options)
{
    if (!window)
        return {};
    Registry &shared = registry();
    {
        const QMutexLocker lock(&shared.mutex);
        if (Texture texture = shared.windows.value(window).value(key).lock())
            return texture;
    }
    const QImage image = draw();
    if (image.isNull())
        return {};
    Texture texture(window->createTextureFromImage(image, options));
    if (!texture)
        return {};
    const QMutexLocker lock(&shared.mutex);
    // A window that went away left only expired entries: clear them out now
    // and then, so a new window at the same address starts afresh.
    static int inserts = 0;
    if (++inserts % 64 == 0)
        shared.prune();
    shared.windows[window].insert(key, texture);
    return texture;
}

int SharedTextures::count(const QQuickWindow *window)
{
    Registry &shared = registry();
    const QMutexLocker lock(&shared.mutex);
    const auto entries = shared.windows.value(window);
    return int(std::count_if(
        entries.cbegin(), entries.cend(), [](const auto &texture) { return !texture.expired(); }));
}
