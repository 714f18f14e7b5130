// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewModel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

// The settings window's "Advanced" tab: the remembered amp with "Forget
// Amp", clearing the tone picture caches, the logs folder, the persistent
// logs switch and "Reset All Settings".
//
// The remembered amp's name is read from the settings when the tab comes on
// screen, after a forget, after a reset and whenever the manager's state
// changes (a connection remembers an amp).
class AdvancedSettingsTab : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(AdvancedSettingsModel)
    Q_PROPERTY(bool hasSavedAmp READ hasSavedAmp NOTIFY savedAmpChanged)
    Q_PROPERTY(QString savedAmpName READ savedAmpName NOTIFY savedAmpChanged)
    Q_PROPERTY(QString forgetTitle READ forgetTitle NOTIFY savedAmpChanged)
    Q_PROPERTY(QString forgetMessage READ forgetMessage CONSTANT)
    Q_PROPERTY(bool showForgetConfirmation READ showForgetConfirmation WRITE setShowForgetConfirmation NOTIFY
            showForgetConfirmationChanged)
    Q_PROPERTY(bool isClearing READ isClearing NOTIFY clearingChanged)
    Q_PROPERTY(QString clearButtonText READ clearButtonText NOTIFY clearingChanged)

public:
    explicit AdvancedSettingsTab(QObject *parent = nullptr);
    ~AdvancedSettingsTab() override;

    bool hasSavedAmp() const { return !m_savedAmpName.isEmpty(); }
    const QString &savedAmpName() const { return m_savedAmpName; }
    QString forgetTitle() const { return tr("Forget %1?").arg(m_savedAmpName); }
    static QString forgetMessage()
    {
        return tr("This will disconnect and remove the saved amp. You can reconnect by scanning again.");
    }
    bool showForgetConfirmation() const { return m_showForgetConfirmation; }
    void setShowForgetConfirmation(bool show);
    bool isClearing() const { return m_clearing; }
    QString clearButtonText() const { return m_clearing ? tr("Clearing…") : tr("Clear Tone Caches"); }

    // "Forget Amp": asks first.
    Q_INVOKABLE void requestForget() { setShowForgetConfirmation(true); }
    // The confirmation's "Forget": disconnects and forgets the amp.
    Q_INVOKABLE void forgetSavedAmp();
    // Cancels the page loads, then empties the picture warm-up (memory and
    // folder); "Clearing…" until it is done.  Nothing while one runs.
    Q_INVOKABLE void clearToneCaches();
    // Makes the logs folder when it is missing and opens it; beeps when it
    // cannot be made.
    Q_INVOKABLE void openLogsFolder();
    // Removes every setting and flag, then writes the settings' defaults
    // back, at once.
    Q_INVOKABLE void resetAllSettings();
    // The tab or its window came on screen again: reads the saved amp anew.
    Q_INVOKABLE void refresh() { readSavedAmp(); }
    // The folder openLogsFolder() opens.
    static QString logsFolder();
    void setLogsFolderForTesting(const QString &folder) { m_logsFolder = folder; }

signals:
    void savedAmpChanged();
    void showForgetConfirmationChanged();
    void clearingChanged();

protected:
    void appear() override;

private:
    static QCoro::Task<void> clear(QPointer<AdvancedSettingsTab> self);
    void readSavedAmp();
    void setClearing(bool clearing);

    QString m_savedAmpName;
    QString m_logsFolder;
    bool m_showForgetConfirmation = false;
    bool m_clearing = false;
};
