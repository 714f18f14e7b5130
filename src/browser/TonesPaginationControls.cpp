#include "TonesPaginationControls.h"

#include "AuthClient.h"
#include "TonesStore.h"
#include "ViewEnvironment.h"

#include <QMetaObject>
#include <QPointer>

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
    environment()->tonesStore()->paginationTapped(1, QStringLiteral("first"));
    loadLater(0);
}

void TonesPaginationControls::goToPreviousPage()
{
    if (!canGoPrevious())
        return;
    environment()->tonesStore()->paginationTapped(page() - 1, QStringLiteral("previous"));
    loadLater(-1);
}

void TonesPaginationControls::goToNextPage()
{
    if (!canGoNext())
        return;
    environment()->tonesStore()->paginationTapped(page() + 1, QStringLiteral("next"));
    loadLater(1);
}

void TonesPaginationControls::loadLater(qint64 step)
{
    const QPointer<TonesStore> store(environment()->tonesStore());
    const QPointer<AuthClient> auth(environment()->authClient());
    if (!auth)
        return;
    // The load is not tied to the bar: the store drops it when a newer load
    // overtakes it, and the bar may be gone by then.
    QMetaObject::invokeMethod(
        store.data(),
        [store, auth, step] {
            if (!store || !auth)
                return;
            const qint64 target = step == 0 ? 1 : store->page() + step;
            store->loadPage(target, *auth);
        },
        Qt::QueuedConnection);
}
