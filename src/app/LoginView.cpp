// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "LoginView.h"

#include "AppLogging.h"
#include "AuthClient.h"
#include "CancellationToken.h"
#include "ObservableSettings.h"
#include "TaskResult.h"
#include "ZozavSingleShotScheduler.h"

#include <QSettings>

// LoginView::LoginView(QObject *parent)
LoginView::LoginView(QObject *parent)
    : ViewModel(parent)
{
}

LoginView::~LoginView() = default;

// The three schedulers are made here, on the environment's clock, so nothing can be timed before
// the sheet appears; scheduleReveal and dismiss check for them. Without the splash the form shows
// at once. With it, a restore in progress holds the bolt in the splash until setIsRestoring(false)
// schedules the reveal.
void LoginView::appear()
{
    Clock &clock = environment()->clock();
    m_settle = std::make_unique<ZozavSingleShotScheduler>(clock);
    m_reveal = std::make_unique<ZozavSingleShotScheduler>(clock);
    m_close = std::make_unique<ZozavSingleShotScheduler>(clock);
    qCDebug(lcAppLoginView, "LoginView appeared. showSplash=%d isRestoring=%d", m_showSplash, m_isRestoring);
    if (!m_showSplash) {
        setPhase(AnimationPhase::ContentReady);
        setBoltFloating(true);
    } else {
        setPhase(AnimationPhase::BoltSplash);
        if (!m_isRestoring)
            scheduleReveal();
    }
    prefillRememberedEmail();
}

void LoginView::prefillRememberedEmail()
{
    qCDebug(
        lcAppLoginView, "LoginView task started. isRestoring=%d showSplash=%d", m_isRestoring, m_showSplash);
    // An e-mail already set before appearance is kept. Only an empty field takes the address saved
    // under AuthClient::lastEmailKey, which also moves the keyboard's start to the password.
    if (!m_email.isEmpty()) {
        qCDebug(lcAppLoginView) << "No remembered email restored for login view";
        return;
    }
    const QString remembered
        = environment()->settings().store().value(QLatin1String(AuthClient::lastEmailKey)).toString();
    if (remembered.isEmpty()) {
        qCDebug(lcAppLoginView) << "No remembered email restored for login view";
        return;
    }
    setEmail(remembered);
    qCDebug(lcAppLoginView) << "Restored remembered email for login view";
}

void LoginView::setIsRestoring(bool restoring)
{
    if (m_isRestoring == restoring)
        return;
    m_isRestoring = restoring;
    emit isRestoringChanged();
    // Before appearance there are no schedulers yet, and appear reads m_isRestoring itself to
    // decide whether to schedule, so nothing more is done here.
    if (!isStarted())
        return;
    qCDebug(lcAppLoginView, "LoginView restoring state changed to %d", restoring);
    // A reveal is scheduled only from the splash phase, so a restore that ends after the bolt
    // settled or the content showed changes nothing.
    if (!restoring && m_phase == AnimationPhase::BoltSplash)
        scheduleReveal();
}

void LoginView::setShowSplash(bool splash)
{
    if (m_showSplash == splash)
        return;
    m_showSplash = splash;
    emit showSplashChanged();
}

void LoginView::scheduleReveal()
{
    // Before appear there are no schedulers to time the steps with.
    if (!m_settle)
        return;
    qCDebug(lcAppLoginView, "Scheduling login view reveal with delay %fs", revealDelay);
    const quint64 presentation = m_presentation;
    // Both timed from now.  Each step checks that the sheet that scheduled
    // it is still the one shown.
    m_settle->schedule(revealDelay, [this, presentation] {
        if (presentation == m_presentation)
            settleBolt();
    });
    // With revealDelay 0.6 and settleDuration 0.7, the bolt settles 0.6 s and the content shows
    // 1.3 s after scheduling.
    m_reveal->schedule(revealDelay + settleDuration, [this, presentation] {
        if (presentation == m_presentation)
            revealContent();
    });
}

void LoginView::settleBolt()
{
    setPhase(AnimationPhase::BoltSettled);
    qCDebug(lcAppLoginView) << "LoginView bolt settled";
}

void LoginView::revealContent()
{
    // The bolt is set floating before the phase becomes ContentReady, the same order as the
    // no-splash path in appear.
    setBoltFloating(true);
    setPhase(AnimationPhase::ContentReady);
    qCDebug(lcAppLoginView) << "LoginView content ready";
}

void LoginView::submitFromPasswordField()
{
    if (signInEnabled())
        submitLogin();
}

void LoginView::submitLogin()
{
    // The button's own rule: nothing while a sign-in runs or after one
    // completed (a second would sign in again and replace the tokens).
    if (!signInEnabled())
        return;
    AuthClient *auth = &environment()->authClient();
    qCDebug(lcAppLoginView, "Manual login requested. emailLength=%lld passwordLength=%lld",
        qlonglong(m_email.size()), qlonglong(m_password.size()));
    // The last error line is cleared before the new attempt. setIsLoading(true) makes canSubmit
    // false, so a second click or Return is refused until this sign-in ends.
    setError(QString());
    setIsLoading(true);
    // The returned task is not awaited. runLogin runs on its own with copies of the fields, so
    // later typing does not change this attempt. It also holds a QPointer, so it notices if the
    // sheet is destroyed.
    runLogin(this, m_presentation, auth, m_email, m_password);
}

QCoro::Task<void> LoginView::runLogin(
    QPointer<LoginView> self, quint64 presentation, AuthClient *auth, QString email, QString password)
{
    QCoro::Task<Result<void, ErrorInfo>> signingIn = resultOf(auth->login(email, password));
    const Result<void, ErrorInfo> signedIn = co_await std::move(signingIn);
    // The sign-in itself has ended either way; only the sheet that started
    // it, still shown, hears of it.
    if (!self || self->m_presentation != presentation)
        co_return;
    if (signedIn)
        self->handleLoginSuccess();
    else
        self->handleLoginFailure(signedIn.error());
}

void LoginView::handleLoginSuccess()
{
    qCInfo(lcAppLoginView) << "Manual login succeeded";
    // loginSuccess is set before loading ends, so signInEnabled never turns true in between and
    // the finished sign-in cannot be started again. signInOpaque keeps the button at full opacity.
    setLoginSuccess(true);
    setIsLoading(false);
    const quint64 presentation = m_presentation;
    // After closeDelay (0.6 s) the sheet asks to close, unless it was dismissed or presented anew
    // meanwhile.
    m_close->schedule(closeDelay, [this, presentation] {
        if (presentation == m_presentation)
            dismiss();
    });
}

void LoginView::handleLoginFailure(const ErrorInfo &error)
{
    const QString text = failureText(error);
    // Loading ends in both cases, so the fields accept a new attempt again.
    setIsLoading(false);
    if (text.isEmpty()) {
        // Overtaken by a newer sign-in or a logout: nothing to report.
        qCDebug(lcAppLoginView) << "Manual login overtaken";
        return;
    }
    qCCritical(lcAppLoginView, "Manual login failed: %s", qUtf8Printable(error.text));
    setError(text);
}

QString LoginView::failureText(const ErrorInfo &error)
{
    // A cancelled request gives empty text, which handleLoginFailure treats as overtaken and does
    // not show.
    if (error.isCancellation())
        return {};
    // The service refuses a sign-in with a 4xx status or inside its envelope
    // with a status of its own (0 for a wrong password): any refusal that is
    // not a failure of the service reads as wrong credentials, never as
    // "API error 0".
    if (error.kind == ErrorInfo::Kind::ApiError && error.status <= 499)
        return tr(invalidCredentialsText);
    // For example, an ApiError with status 401 or 0 reads as invalid credentials. Status 503, or
    // any error of another kind, shows the error's own text.
    return error.text;
}

void LoginView::cancel()
{
    dismiss();
}

void LoginView::dismiss()
{
    // Whatever this presentation started stops touching the sheet.
    ++m_presentation;
    // All three schedulers are made together in appear, so checking one covers the others. Before
    // appear there is nothing to cancel.
    if (m_settle) {
        m_settle->cancel();
        m_reveal->cancel();
        m_close->cancel();
    }
    emit dismissRequested();
}

void LoginView::setEmail(const QString &email)
{
    if (m_email == email)
        return;
    m_email = email;
    emit emailChanged();
    // canSubmit, signInEnabled and signInOpaque all derive from the fields, loading and success,
    // so each of these setters emits canSubmitChanged along with its own signal.
    emit canSubmitChanged();
}

void LoginView::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit passwordChanged();
    emit canSubmitChanged();
}

void LoginView::setIsLoading(bool loading)
{
    if (m_isLoading == loading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
    emit canSubmitChanged();
}

void LoginView::setLoginSuccess(bool success)
{
    if (m_loginSuccess == success)
        return;
    m_loginSuccess = success;
    emit loginSuccessChanged();
    emit canSubmitChanged();
}

void LoginView::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    emit errorChanged();
}

void LoginView::setPhase(AnimationPhase phase)
{
    if (m_phase == phase)
        return;
    m_phase = phase;
    emit phaseChanged();
}

void LoginView::setBoltFloating(bool floating)
{
    if (m_boltFloating == floating)
        return;
    m_boltFloating = floating;
    emit boltFloatingChanged();
}
