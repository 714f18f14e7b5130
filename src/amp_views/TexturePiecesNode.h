#pragma once

#include "SharedTextures.h"

#include <QList>
#include <QRectF>
#include <QSGNode>

#include <vector>

class QQuickWindow;
class QSGTexture;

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
    };

    // Draws `pieces` (those of no size are left out) and from now on holds
    // `textures`, letting go of the ones held before.
    void set(QQuickWindow *window, std::vector<SharedTextures::Texture> textures, const QList<Piece> &pieces);

private:
    std::vector<SharedTextures::Texture> m_textures;
};
