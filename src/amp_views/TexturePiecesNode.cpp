#include "TexturePiecesNode.h"

#include <QQuickWindow>
#include <QSGImageNode>

void TexturePiecesNode::set(
    QQuickWindow *window, std::vector<SharedTextures::Texture> textures, const QList<Piece> &pieces)
{
    QSGNode *child = firstChild();
    for (const Piece &piece : pieces) {
        if (!piece.texture || piece.target.isEmpty() || piece.source.isEmpty())
            continue;
        auto *image = static_cast<QSGImageNode *>(child);
        if (image) {
            child = child->nextSibling();
        } else {
            image = window->createImageNode();
            image->setOwnsTexture(false);
            image->setFiltering(QSGTexture::Linear);
            appendChildNode(image);
        }
        if (image->texture() != piece.texture)
            image->setTexture(piece.texture);
        if (image->rect() != piece.target)
            image->setRect(piece.target);
        if (image->sourceRect() != piece.source)
            image->setSourceRect(piece.source);
    }
    while (child) {
        QSGNode *next = child->nextSibling();
        removeChildNode(child);
        delete child;
        child = next;
    }
    // Only now: the pieces no longer draw from what is let go.
    m_textures = std::move(textures);
}
