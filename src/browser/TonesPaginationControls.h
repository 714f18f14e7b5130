// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QString>

// The page bar under the ToneShare cards: first page, previous page, the
// page number, next page, and a small spinner while a page loads.  Every
// value comes from the tone store, and every button asks the store to show
// a page (from its page cache when it has it).
class TonesPaginationControls : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TonesPaginationControlsModel)
    Q_PROPERTY(qint64 page READ page NOTIFY changed)
    Q_PROPERTY(QString pageText READ pageText NOTIFY changed)
    Q_PROPERTY(QString pageAccessibleText READ pageAccessibleText NOTIFY changed)
    Q_PROPERTY(bool canGoPrevious READ canGoPrevious NOTIFY changed)
    Q_PROPERTY(bool canGoNext READ canGoNext NOTIFY changed)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY changed)

public:
    explicit TonesPaginationControls(QObject *parent = nullptr);

    qint64 page() const;
    QString pageText() const { return tr("Page %1").arg(page()); }
    QString pageAccessibleText() const { return tr("Current page %1").arg(page()); }
    bool canGoPrevious() const;
    bool canGoNext() const;
    bool isLoading() const;

    Q_INVOKABLE void goToFirstPage();
    Q_INVOKABLE void goToPreviousPage();
    Q_INVOKABLE void goToNextPage();

signals:
    void changed();

protected:
    void appear() override;
};
