// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QtQml/qqmlregistration.h>

// One of the application's own pictures (an SVG among its resources) in its
// own colours, fitted into the item with its aspect kept and centred, with
// up to two soft glows of the shape behind it.  Painted rather than shown
// through an Image: no image cache and no shader, the same on every scene
// graph.  The item leaves room for the glows: the picture is inset by the
// larger glow radius on every side.
class ArtworkItem : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    // A resource path, ":/Ampwright/App/artwork/bolt.svg".
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY changed)
    Q_PROPERTY(QColor glowColor READ glowColor WRITE setGlowColor NOTIFY changed)
    Q_PROPERTY(qreal glowRadius READ glowRadius WRITE setGlowRadius NOTIFY changed)
    Q_PROPERTY(QColor innerGlowColor READ innerGlowColor WRITE setInnerGlowColor NOTIFY changed)
    Q_PROPERTY(qreal innerGlowRadius READ innerGlowRadius WRITE setInnerGlowRadius NOTIFY changed)

public:
    explicit ArtworkItem(QQuickItem *parent = nullptr);

    const QString &source() const { return m_source; }
    void setSource(const QString &source);
    QColor glowColor() const { return m_glowColor; }
    void setGlowColor(const QColor &color);
    qreal glowRadius() const { return m_glowRadius; }
    void setGlowRadius(qreal radius);
    QColor innerGlowColor() const { return m_innerGlowColor; }
    void setInnerGlowColor(const QColor &color);
    qreal innerGlowRadius() const { return m_innerGlowRadius; }
    void setInnerGlowRadius(qreal radius);

    void paint(QPainter *painter) override;

    // The picture drawn into `size`, fitted and centred; a null image when
    // the source cannot be read.
    static QImage render(const QString &source, const QSize &size);

signals:
    void changed();

private:
    void touch();

    QString m_source;
    QColor m_glowColor = Qt::transparent;
    qreal m_glowRadius = 0;
    QColor m_innerGlowColor = Qt::transparent;
    qreal m_innerGlowRadius = 0;
};
