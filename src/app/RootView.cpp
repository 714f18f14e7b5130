/*
 * Builds the tone browser's store when the view appears and hands it to the shared environment,
 * then restores the account as a coroutine. Startup is marked finished once that ends, or at once
 * when the environment has no auth client.
 */
#include "RootView.h"

#include "AuthClient.h"
#include "TonesStore.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcApp)

RootView::RootView(QObject *parent)
    : ViewModel(parent)
{
}

// Clears the environment's store only while it is still the one this view made, so a store set
// later by another owner is left in place.
RootView::~RootView()
{
    ViewEnvironment *env = environment();
    if (env && m_tonesStore && env->tonesStore() == m_tonesStore.get())
        env->setTonesStore(nullptr);
}

void RootView::appear()
{
    ViewEnvironment &env = *environment();
    TonePageLoadCoordinator *loader = env.pageLoadCoordinator();
    if (ToneShareListings *listings = env.toneShareListings(); loader && listings) {
        m_tonesStore = std::make_unique<TonesStore>(env.clock(), *loader, *listings);
        env.setTonesStore(m_tonesStore.get());
    }
    if (AuthClient *auth = env.authClient())
        startupTask(this, auth);
    else
        finishStartup();
}

QCoro::Task<void> RootView::startupTask(QPointer<RootView> self, QPointer<AuthClient> auth)
{
    QCoro::Task<bool> restoring = auth->restore();
    const bool restored = co_await std::move(restoring);
    // The view or the client may be destroyed during the await; their QPointers then read null and
    // nothing more is touched.
    if (!self || !auth)
        co_return;
    if (!restored) {
        QCoro::Task<bool> signingIn = auth->autoLoginIfConfigured();
        // Its result is ignored: startup finishes whether or not the automatic sign-in signs
        // anyone in.
        co_await std::move(signingIn);
        if (!self)
            co_return;
    }
    self->finishStartup();
}

void RootView::finishStartup()
{
    // Guards against emitting the change signal twice.
    if (m_startupFinished)
        return;
    m_startupFinished = true;
    emit startupFinishedChanged();
}
