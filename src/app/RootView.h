#pragma once

#include "TonesStore.h"
#include "ViewModel.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <memory>

class AuthClient;

// The content of the main window under the theme's background: it makes the
// tone browser's store for the window's life (the environment serves it to
// every view inside) and runs the start-up task that brings the account
// back: the session restored from the keyring, and only when that signs
// nobody in, the automatic sign-in from the environment.  The task stops
// after any step once the view is gone.
class RootView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RootModel)
    Q_PROPERTY(TonesStore *tonesStore READ tonesStore CONSTANT)
    Q_PROPERTY(bool startupFinished READ startupFinished NOTIFY startupFinishedChanged)

public:
    explicit RootView(QObject *parent = nullptr);
    ~RootView() override;

    // Null until the view appears (or without a page loader and listings).
    TonesStore *tonesStore() const { return m_tonesStore.get(); }
    bool startupFinished() const { return m_startupFinished; }

signals:
    void startupFinishedChanged();

protected:
    void appear() override;

private:
    static QCoro::Task<void> startupTask(QPointer<RootView> self, QPointer<AuthClient> auth);
    void finishStartup();

    std::unique_ptr<TonesStore> m_tonesStore;
    bool m_startupFinished = false;
};
