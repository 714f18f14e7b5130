// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ErrorInfo.h"
#include "ViewModel.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class AuthClient;
class ZozavSingleShotScheduler;

// The sign-in sheet: e-mail and password, "Log In", the one error line, and
// an optional splash in which the bolt shows large in the middle of the
// window before it settles on the card and the form fades in.
//
// The sheet closes itself (`dismissRequested`): 0.6 s after a completed
// sign-in, or at once on Cancel.  A sign-in left running by Cancel runs to
// its end (the account is signed in all the same), but every update it
// would make to the sheet, the close and the reveal steps belong to the
// presentation that started them: once the sheet is closed or presented
// anew, they do nothing.
//
// Timed steps, on the environment's clock: the reveal settles the bolt 0.6 s
// after it is scheduled and shows the content 1.3 s after; it is scheduled
// at appearance (with the splash, when not restoring) or when restoring
// ends while the splash still holds.
class LoginView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(LoginModel)
    // Given by the presenter.
    Q_PROPERTY(bool isRestoring READ isRestoring WRITE setIsRestoring NOTIFY isRestoringChanged)
    Q_PROPERTY(bool showSplash READ showSplash WRITE setShowSplash NOTIFY showSplashChanged)
    // The fields, as typed.
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    // Where the keyboard starts: the password when the e-mail is filled in
    // (remembered from the last sign-in), else the e-mail.
    Q_PROPERTY(bool startsAtPassword READ startsAtPassword NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(bool loginSuccess READ loginSuccess NOTIFY loginSuccessChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorChanged)
    Q_PROPERTY(AnimationPhase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(bool boltFloating READ boltFloating NOTIFY boltFloatingChanged)
    Q_PROPERTY(bool isBoltSettled READ isBoltSettled NOTIFY phaseChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY canSubmitChanged)
    // "Log In" takes clicks; drawn at full opacity (else 0.5).
    Q_PROPERTY(bool signInEnabled READ signInEnabled NOTIFY canSubmitChanged)
    Q_PROPERTY(bool signInOpaque READ signInOpaque NOTIFY canSubmitChanged)

public:
    enum class AnimationPhase { Initial, BoltSplash, BoltSettled, ContentReady };
    Q_ENUM(AnimationPhase)

    static constexpr double revealDelay = 0.6;
    static constexpr double settleDuration = 0.7;
    static constexpr double closeDelay = 0.6;
    static constexpr auto invalidCredentialsText = QT_TR_NOOP("Invalid email/password combination");

    explicit LoginView(QObject *parent = nullptr);
    ~LoginView() override;

    bool isRestoring() const { return m_isRestoring; }
    void setIsRestoring(bool restoring);
    bool showSplash() const { return m_showSplash; }
    void setShowSplash(bool splash);
    const QString &email() const { return m_email; }
    void setEmail(const QString &email);
    bool startsAtPassword() const { return !email().isEmpty(); }
    const QString &password() const { return m_password; }
    void setPassword(const QString &password);
    bool isLoading() const { return m_isLoading; }
    bool loginSuccess() const { return m_loginSuccess; }
    const QString &error() const { return m_error; }
    bool hasError() const { return !m_error.isEmpty(); }
    AnimationPhase phase() const { return m_phase; }
    bool boltFloating() const { return m_boltFloating; }
    bool isBoltSettled() const
    {
        return m_phase == AnimationPhase::BoltSettled || m_phase == AnimationPhase::ContentReady;
    }
    // Both fields filled (spaces count) and no sign-in running.
    bool canSubmit() const { return !m_email.isEmpty() && !m_password.isEmpty() && !m_isLoading; }
    bool signInEnabled() const { return canSubmit() && !m_loginSuccess; }
    bool signInOpaque() const { return canSubmit() || m_loginSuccess; }

    // "Log In": starts a sign-in with the fields as typed, when the button
    // takes clicks.
    Q_INVOKABLE void submitLogin();
    // Return in the password field: the same rule as the button, so a
    // completed sign-in is never started again.
    Q_INVOKABLE void submitFromPasswordField();
    // Cancel: closes the sheet; a running sign-in goes on without it.
    Q_INVOKABLE void cancel();

    // The text shown for a failed sign-in; empty for a sign-in overtaken
    // by another (nothing to show).
    static QString failureText(const ErrorInfo &error);

signals:
    void isRestoringChanged();
    void showSplashChanged();
    void emailChanged();
    void passwordChanged();
    void isLoadingChanged();
    void loginSuccessChanged();
    void errorChanged();
    void phaseChanged();
    void boltFloatingChanged();
    void canSubmitChanged();
    // The sheet should close.
    void dismissRequested();

protected:
    void appear() override;

private:
    void scheduleReveal();
    void settleBolt();
    void revealContent();
    void prefillRememberedEmail();
    void dismiss();
    void setIsLoading(bool loading);
    void setLoginSuccess(bool success);
    void setError(const QString &error);
    void setPhase(AnimationPhase phase);
    void setBoltFloating(bool floating);
    void handleLoginSuccess();
    void handleLoginFailure(const ErrorInfo &error);

    static QCoro::Task<void> runLogin(
        QPointer<LoginView> self, quint64 presentation, AuthClient *auth, QString email, QString password);

    bool m_isRestoring = false;
    bool m_showSplash = false;
    QString m_email;
    QString m_password;
    bool m_isLoading = false;
    bool m_loginSuccess = false;
    QString m_error;
    AnimationPhase m_phase = AnimationPhase::Initial;
    bool m_boltFloating = false;
    // Changes when the sheet closes; work of an older presentation stops.
    quint64 m_presentation = 0;
    std::unique_ptr<ZozavSingleShotScheduler> m_settle;
    std::unique_ptr<ZozavSingleShotScheduler> m_reveal;
    std::unique_ptr<ZozavSingleShotScheduler> m_close;
};
