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
    for (const auto signal : { &TonesStore::pageChanged, &TonesStore::isLoadingChanged,
             &TonesStore::canGoPreviousChanged, &TonesStore::canGoNextChanged })
        connect(&environment()->tonesStore(), signal, this, &TonesPaginationControls::changed);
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
    if (!canGoPrevious())
        return;
    environment()->tonesStore().paginationTapped(1, QStringLiteral("first"));
    loadLater(0);
}

void TonesPaginationControls::goToPreviousPage()
{
    if (!canGoPrevious())
        return;
    environment()->tonesStore().paginationTapped(page() - 1, QStringLiteral("previous"));
    loadLater(-1);
}

void TonesPaginationControls::goToNextPage()
{
    if (!canGoNext())
        return;
    environment()->tonesStore().paginationTapped(page() + 1, QStringLiteral("next"));
    loadLater(1);
}

void TonesPaginationControls::loadLater(qint64 step)
{
    const QPointer<TonesStore> store(&environment()->tonesStore());
    const QPointer<AuthClient> auth(&environment()->authClient());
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
