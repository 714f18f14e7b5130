// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ConnectionStepsView.h"

#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"
#include "ZozavSingleShotScheduler.h"

ConnectionStepsView::ConnectionStepsView(QObject *parent)
    : ViewModel(parent)
    , m_steps(std::make_unique<ConnectionStepList>())
{
    // Fills the list from the initial manager state, so it has its three rows before appear()
    // connects anything. Later calls to setSteps then keep the same count and update rows in
    // place.
    m_steps->setSteps(steps(ManagerState::initial()));
}

ConnectionStepsView::~ConnectionStepsView() = default;

QList<ConnectionStepsView::Step> ConnectionStepsView::steps(const ManagerState &state)
{
    // Each step starts waiting and moves only once the step before it is done. Waiting for the amp
    // or connecting puts the link in progress. Once connected, the answer is in progress until the
    // amp has made contact. After that, the tone is in progress until the amp state is Loaded. Any
    // other connection case leaves all three steps waiting.
    StepStatus link = StepStatus::Waiting;
    StepStatus answer = StepStatus::Waiting;
    StepStatus tone = StepStatus::Waiting;
    const ZozavConnectionState &connection = state.connection;
    if (connection.isWaitingForAmp() || connection.isConnecting()) {
        link = StepStatus::InProgress;
    } else if (connection.isConnected()) {
        link = StepStatus::Completed;
        if (!state.ampContactMade) {
            answer = StepStatus::InProgress;
        } else {
            answer = StepStatus::Completed;
            tone = state.amp == AmpViewState::Loaded ? StepStatus::Completed : StepStatus::InProgress;
        }
    }
    return {
        { tr("Bluetooth connected"), link },
        { tr("Amp responded"), answer },
        { tr("Loading tone"), tone },
    };
}

QString ConnectionStepsView::title(const ZozavConnectionState &connection)
{
    // Only the three cases in which an amp is being reached or has been reached give a title. Any
    // other case gives empty text, which hasTitle reports as false.
    if (connection.isWaitingForAmp() || connection.isConnecting() || connection.isConnected())
        return tr("Connecting to %1").arg(connection.name());
    return {};
}

QString ConnectionStepsView::hintText(bool showSlowHint, bool showStuckHint)
{
    // When both flags are set, the stuck hint wins.
    if (showStuckHint)
        return tr("If you're stuck here, try restarting your amp.");
    if (showSlowHint)
        return tr("The Zozav can take up to 10 seconds to wake up.");
    return {};
}

QString ConnectionStepsView::title() const
{
    return m_title;
}

void ConnectionStepsView::forgetAmp()
{
    emit forgetAmpRequested();
}

void ConnectionStepsView::appear()
{
    // The theme, the clock and the BLE manager all come from environment(), so all of this wiring
    // happens here. The closing stateChanged call catches up with any state change made since
    // construction.
    m_steps->setTheme(&environment()->theme());
    m_hintTask = std::make_unique<ZozavSingleShotScheduler>(environment()->clock());
    connect(&environment()->ble(), &ZozavBLEManager::stateChanged, this, &ConnectionStepsView::stateChanged);
    connect(&environment()->theme(), &Theme::changed, m_steps.get(), &ConnectionStepList::themeChanged);
    stateChanged();
}

const ManagerState &ConnectionStepsView::state() const
{
    return environment()->ble().state();
}

void ConnectionStepsView::stateChanged()
{
    const ManagerState &current = state();
    m_steps->setSteps(steps(current));
    const QString newTitle = title(current.connection);
    if (newTitle != m_title) {
        m_title = newTitle;
        emit titleChanged();
    }
    // m_hintKey starts empty, so the first state always starts the timer. After that, the timer
    // restarts only when the connection itself changes, not when only ampContactMade or the amp
    // state moves.
    if (m_hintKey != current.connection)
        restartHintTask();
}

void ConnectionStepsView::restartHintTask()
{
    // The connection is stored as the key before anything is scheduled, so a later state with the
    // same connection leaves the running timer alone. Cancelling comes before clearing the hints,
    // so a callback still pending for the old connection can't raise a hint afterwards.
    const ZozavConnectionState connection = state().connection;
    m_hintKey = connection;
    m_hintTask->cancel();
    setHints(false, false);
    if (connection.isWaitingForAmp()) {
        // After 15 s of waiting, the stuck hint shows. The slow flag is kept as it is, which is
        // false after the reset above.
        m_hintTask->schedule(stuckHintDelay, [this] { setHints(m_showSlowHint, true); });
    } else if (connection.isConnected()) {
        // After 6 s connected, the state is read again at that moment. The slow hint shows only if
        // the amp has neither made contact nor loaded its tone by then.
        m_hintTask->schedule(slowHintDelay, [this] {
            const ManagerState &now = state();
            if (!now.ampContactMade && now.amp != AmpViewState::Loaded)
                setHints(true, m_showStuckHint);
        });
    }
}

void ConnectionStepsView::setHints(bool slow, bool stuck)
{
    // hintChanged is emitted only on a real change, so the reset in restartHintTask stays silent
    // when no hint was showing.
    if (slow == m_showSlowHint && stuck == m_showStuckHint)
        return;
    m_showSlowHint = slow;
    m_showStuckHint = stuck;
    emit hintChanged();
}
