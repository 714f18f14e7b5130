// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The grid of placeholder cards shown while a source's first page loads:
// eight of them, laid out in the tone grid's columns for the width given.
class TonesLoadingSkeleton : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TonesLoadingSkeletonModel)
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY layoutChanged)
    Q_PROPERTY(qreal cardWidth READ cardWidth NOTIFY layoutChanged)
    Q_PROPERTY(int cardCount READ cardCount CONSTANT)
    Q_PROPERTY(QString accessibleName READ accessibleName CONSTANT)

public:
    static constexpr int placeholderCount = 8;

    explicit TonesLoadingSkeleton(QObject *parent = nullptr);

    qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    int columnCount() const;
    qreal cardWidth() const;
    int cardCount() const { return placeholderCount; }
    QString accessibleName() const { return tr("Loading tones"); }

signals:
    void layoutChanged();

private:
    qreal m_availableWidth = 0;
};
