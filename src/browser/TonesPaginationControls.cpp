#include "TonesPaginationControls.h"

#include "TonesStore.h"
#include "ViewEnvironment.h"

TonesPaginationControls::TonesPaginationControls(QObject *parent)
    : ViewModel(parent)
{
}

void TonesPaginationControls::appear()
{
    if (TonesStore *store = environment()->tonesStore()) {
        for (const auto signal : { &TonesStore::pageChanged, &TonesStore::isLoadingChanged,
                 &TonesStore::canGoPreviousChanged, &TonesStore::canGoNextChanged })
            connect(store, signal, this, &TonesPaginationControls::changed);
    }
    emit changed();
}

qint64 TonesPaginationControls::page() const
{
    const TonesStore *store = isStarted() ? environment()->tonesStore() : nullptr;
    return store ? store->page() : 1;
}

bool TonesPaginationControls::canGoPrevious() const
{
    const TonesStore *store = isStarted() ? environment()->tonesStore() : nullptr;
    return store && store->canGoPrevious();
}

bool TonesPaginationControls::canGoNext() const
{
    const TonesStore *store = isStarted() ? environment()->tonesStore() : nullptr;
    return store && store->canGoNext();
}

bool TonesPaginationControls::isLoading() const
{
    const TonesStore *store = isStarted() ? environment()->tonesStore() : nullptr;
    return store && store->isLoading();
}

void TonesPaginationControls::goToFirstPage()
{
    if (!canGoPrevious())
        return;
    environment()->tonesStore()->turnPage(TonesStore::PageTurn::First);
}

void TonesPaginationControls::goToPreviousPage()
{
    if (!canGoPrevious())
        return;
    environment()->tonesStore()->turnPage(TonesStore::PageTurn::Previous);
}

void TonesPaginationControls::goToNextPage()
{
    if (!canGoNext())
        return;
    environment()->tonesStore()->turnPage(TonesStore::PageTurn::Next);
}
