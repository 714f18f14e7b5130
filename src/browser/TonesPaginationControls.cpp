// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "TonesPaginationControls.h"

#include "TonesStore.h"
#include "ViewEnvironment.h"

TonesPaginationControls::TonesPaginationControls(QObject *parent)
    : ViewModel(parent)
{
}

void TonesPaginationControls::appear()
{
    // All four store signals lead to the one changed signal, which every property of the bar
    // notifies on.
    for (const auto signal : { &TonesStore::pageChanged, &TonesStore::isLoadingChanged,
             &TonesStore::canGoPreviousChanged, &TonesStore::canGoNextChanged })
        connect(&environment()->tonesStore(), signal, this, &TonesPaginationControls::changed);
    // Emitted once after connecting so the values are read now that the environment is available.
    emit changed();
}

qint64 TonesPaginationControls::page() const
{
    return environment()->tonesStore().page();
}

bool TonesPaginationControls::canGoPrevious() const
{
    return environment()->tonesStore().canGoPrevious();
}

bool TonesPaginationControls::canGoNext() const
{
    return environment()->tonesStore().canGoNext();
}

bool TonesPaginationControls::isLoading() const
{
    return environment()->tonesStore().isLoading();
}

void TonesPaginationControls::goToFirstPage()
{
    // A press while going back is not possible asks the store for nothing; the first page uses the
    // same guard as the previous page.
    if (!canGoPrevious())
        return;
    environment()->tonesStore().turnPage(TonesStore::PageTurn::First);
}

void TonesPaginationControls::goToPreviousPage()
{
    if (!canGoPrevious())
        return;
    environment()->tonesStore().turnPage(TonesStore::PageTurn::Previous);
}

void TonesPaginationControls::goToNextPage()
{
    // Next is refused the same way when the store says there is no next page.
    if (!canGoNext())
        return;
    environment()->tonesStore().turnPage(TonesStore::PageTurn::Next);
}
