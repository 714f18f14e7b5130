// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SharedTextures.h"

#include <QList>
#include <QRectF>
#include <QSGNode>
#include <QSGTexture>

#include <vector>

class QQuickWindow;
class QSGImageNode;

// A scene-graph node that draws pieces of shared textures, each piece one
// rectangle of a texture stretched over one rectangle of the item.  It holds
// the textures it draws from, so they live as long as it does.
class TexturePiecesNode : public QSGNode
{
public:
    struct Piece
    {
        QSGTexture *texture = nullptr;
        // In the item's coordinates.
        QRectF target;
        // In the texture's pixels.
        QRectF source;
        // Nearest suits a piece drawn pixel for pixel, or stretched along
        // rows or columns that hold one value each: the same picture, and
        // the software scene graph copies instead of filtering.  Not for
        // pieces that meet and may be drawn scaled: unfiltered, the software
        // scene graph rounds a scaled piece's place and size apart, so
        // neighbours overlap or part by a pixel.
        QSGTexture::Filtering filtering = QSGTexture::Linear;
    };

    // Draws `pieces` (those of no size are left out) and from now on holds
    // `textures`, letting go of the ones held before.
    void set(QQuickWindow *window, std::vector<SharedTextures::Texture> textures, const QList<Piece> &pieces);

private:
    std::vector<SharedTextures::Texture> m_textures;
    // Its children, in use from the front.
    std::vector<QSGImageNode *> m_images;
};
