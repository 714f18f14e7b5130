// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ConnectionStepList.h"
#include "ManagerState.h"
#include "ViewModel.h"
#include "ZozavConnectionState.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ZozavSingleShotScheduler;

// The progress panel shown while a connection to an amp is under way: the
// amp's name, three steps with a status each, a hint when a phase lasts
// long, and "Forget Amp".  What it shows follows from the Bluetooth
// manager's state and its two hint flags; it calls no service itself: its
// one output is `forgetAmpRequested`.
//
// The hint timer is keyed by the connection (case and amp name): each change
// of it clears both hints and starts the timer again.  While waiting for the
// amp, the stuck hint comes after 15 s; once connected, the slow hint comes
// after 6 s unless the amp has answered or its tone is loaded by then.
class ConnectionStepsView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ConnectionStepsModel)
    // "Connecting to <amp>", or empty while no amp is named.
    Q_PROPERTY(QString title READ title NOTIFY titleChanged)
    Q_PROPERTY(bool hasTitle READ hasTitle NOTIFY titleChanged)
    Q_PROPERTY(ConnectionStepList *steps READ steps CONSTANT)
    // The stuck hint, else the slow hint, else empty.
    Q_PROPERTY(QString hintText READ hintText NOTIFY hintChanged)
    Q_PROPERTY(bool hasHint READ hasHint NOTIFY hintChanged)
    Q_PROPERTY(bool showSlowHint READ showSlowHint NOTIFY hintChanged)
    Q_PROPERTY(bool showStuckHint READ showStuckHint NOTIFY hintChanged)
    Q_PROPERTY(int stepsColumnWidth MEMBER stepsColumnWidth CONSTANT)
    Q_PROPERTY(int iconColumnWidth MEMBER iconColumnWidth CONSTANT)
    Q_PROPERTY(int rowSpacing MEMBER rowSpacing CONSTANT)

public:
    using StepStatus = ConnectionStepList::StepStatus;
    using Step = ConnectionStepList::Step;

    static constexpr int stepsColumnWidth = 300;
    static constexpr int iconColumnWidth = 24;
    static constexpr int rowSpacing = 12;
    static constexpr double stuckHintDelay = 15.0;
    static constexpr double slowHintDelay = 6.0;

    explicit ConnectionStepsView(QObject *parent = nullptr);
    ~ConnectionStepsView() override;

    // The three steps for a state.
    static QList<Step> steps(const ManagerState &state);
    static QString title(const ZozavConnectionState &connection);
    static QString hintText(bool showSlowHint, bool showStuckHint);

    QString title() const;
    bool hasTitle() const { return !m_title.isEmpty(); }
    ConnectionStepList *steps() const { return m_steps.get(); }
    QString hintText() const { return hintText(m_showSlowHint, m_showStuckHint); }
    bool hasHint() const { return m_showSlowHint || m_showStuckHint; }
    bool showSlowHint() const { return m_showSlowHint; }
    bool showStuckHint() const { return m_showStuckHint; }

    // The "Forget Amp" button.
    Q_INVOKABLE void forgetAmp();

signals:
    void titleChanged();
    void hintChanged();
    void forgetAmpRequested();

protected:
    void appear() override;

private:
    const ManagerState &state() const;
    void stateChanged();
    void restartHintTask();
    void setHints(bool slow, bool stuck);

    std::unique_ptr<ConnectionStepList> m_steps;
    std::unique_ptr<ZozavSingleShotScheduler> m_hintTask;
    std::optional<ZozavConnectionState> m_hintKey;
    QString m_title;
    bool m_showSlowHint = false;
    bool m_showStuckHint = false;
};
