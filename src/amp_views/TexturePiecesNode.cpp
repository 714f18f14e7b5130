// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TexturePiecesNode.h"

#include <QQuickWindow>
#include <QSGImageNode>

void TexturePiecesNode::set(
    QQuickWindow *window, std::vector<SharedTextures::Texture> textures, const QList<Piece> &pieces)
{
    std::size_t used = 0;
    for (const Piece &piece : pieces) {
        // A piece with no texture, or with an empty target or source, gets no node and takes no
        // slot in m_images.
        if (!piece.texture || piece.target.isEmpty() || piece.source.isEmpty())
            continue;
        // Nodes are reused from the front, and a new one is made only when every existing one is
        // in use. A new node never owns its texture: m_textures holds the textures.
        if (used == m_images.size()) {
            m_images.push_back(window->createImageNode());
            m_images.back()->setOwnsTexture(false);
            appendChildNode(m_images.back());
        }
        QSGImageNode *image = m_images[used++];
        // Each setter runs only when its value differs, so an unchanged piece leaves its node as
        // it was.
        if (image->texture() != piece.texture)
            image->setTexture(piece.texture);
        if (image->filtering() != piece.filtering)
            image->setFiltering(piece.filtering);
        if (image->rect() != piece.target)
            image->setRect(piece.target);
        if (image->sourceRect() != piece.source)
            image->setSourceRect(piece.source);
    }
    // Nodes past the last used one are detached and deleted. Example: 5 nodes and 3 drawable
    // pieces leave 3 nodes.
    while (m_images.size() > used) {
        QSGImageNode *last = m_images.back();
        m_images.pop_back();
        removeChildNode(last);
        delete last;
    }

    // Only now: the pieces no longer draw from what is let go.
    m_textures = std::move(textures);
}
