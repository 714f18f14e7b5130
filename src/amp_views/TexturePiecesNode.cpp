#include "TexturePiecesNode.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>

namespace {

// Removes and deletes the children of `parent` in `nodes` past the first
// `used`.
template <typename Node> void trim(QSGNode *parent, std::vector<Node *> &nodes, std::size_t used)
{
    while (nodes.size() > used) {
        Node *last = nodes.back();
        nodes.pop_back();
        parent->removeChildNode(last);
        delete last;
    }
}

} // namespace

void TexturePiecesNode::set(QQuickWindow *window, std::vector<SharedTextures::Texture> textures,
    const QList<Piece> &pieces, const QList<Fill> &fills)
{
    std::size_t used = 0;
    for (const Fill &fill : fills) {
        if (fill.target.isEmpty())
            continue;
        if (used == m_fills.size()) {
            m_fills.push_back(window->createRectangleNode());
            // Beneath the pieces.
            prependChildNode(m_fills.back());
        }
        QSGRectangleNode *rectangle = m_fills[used++];
        if (rectangle->rect() != fill.target)
            rectangle->setRect(fill.target);
        if (rectangle->color() != fill.color)
            rectangle->setColor(fill.color);
    }
    trim(this, m_fills, used);

    used = 0;
    for (const Piece &piece : pieces) {
        if (!piece.texture || piece.target.isEmpty() || piece.source.isEmpty())
            continue;
        if (used == m_images.size()) {
            m_images.push_back(window->createImageNode());
            m_images.back()->setOwnsTexture(false);
            appendChildNode(m_images.back());
        }
        QSGImageNode *image = m_images[used++];
        if (image->texture() != piece.texture)
            image->setTexture(piece.texture);
        if (image->filtering() != piece.filtering)
            image->setFiltering(piece.filtering);
        if (image->rect() != piece.target)
            image->setRect(piece.target);
        if (image->sourceRect() != piece.source)
            image->setSourceRect(piece.source);
    }
    trim(this, m_images, used);

    // Only now: the pieces no longer draw from what is let go.
    m_textures = std::move(textures);
}
