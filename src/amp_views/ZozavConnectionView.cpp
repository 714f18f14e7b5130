// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavConnectionView.h"

#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"
#include "ZozavSingleShotScheduler.h"

// `m_foundAmps` exists from construction, so `foundAmps()` never returns null. Both schedulers are
// made only in `appear()`, and every path that uses them runs after it.
ZozavConnectionView::ZozavConnectionView(QObject *parent)
    : ViewModel(parent)
    , m_foundAmps(std::make_unique<DiscoveredAmpList>())
{
}

ZozavConnectionView::~ZozavConnectionView() = default;

ZozavConnectionView::Face ZozavConnectionView::face(const ZozavConnectionState &connection)
{
    // Waiting, connecting and connected all share the connection face. There the steps card stands
    // until the board takes over.
    switch (connection.kind()) {
    case ZozavConnectionState::Kind::WaitingForAmp:
    case ZozavConnectionState::Kind::Connecting:
    case ZozavConnectionState::Kind::Connected:
        return Face::Connection;
    case ZozavConnectionState::Kind::Scanning:
        return Face::Scanning;
    case ZozavConnectionState::Kind::Disconnected:
        return Face::NoAmp;
    }
    // This is reached only for a kind value outside the listed enumerators; it falls back to the
    // no-amp face.
    return Face::NoAmp;
}

bool ZozavConnectionView::boardReadyCondition(const ManagerState &state)
{
    return state.connection.isConnected() && state.amp == AmpViewState::Loaded;
}

QString ZozavConnectionView::boardTaskKey(const ManagerState &state)
{
    // The key joins the connection's description with the loaded flag, as in "connected(Zozav
    // 40)-true". A change in either part reruns the hand-over.
    return state.connection.description() + QLatin1Char('-')
        + (state.amp == AmpViewState::Loaded ? QStringLiteral("true") : QStringLiteral("false"));
}

ZozavConnectionView::Face ZozavConnectionView::face() const
{
    return m_face;
}

QString ZozavConnectionView::noAmpDescription() const
{
    // When the manager holds a last error, its text replaces the scan prompt.
    if (environment()->ble().lastError())
        return *environment()->ble().lastError();
    return tr("Tap Scan to find your Zozav amp");
}

QString ZozavConnectionView::scanHintText() const
{
    return m_showRetryHint ? tr("Try turning your amp off and on.")
                           : tr("Hang in there… this can take some time.");
}

bool ZozavConnectionView::showsBoard() const
{
    return m_showsBoard;
}

int ZozavConnectionView::slotCount() const
{
    return int(environment()->ble().ampToneModel()->effectSlots().size());
}

void ZozavConnectionView::scan()
{
    environment()->ble().startScanning();
}

void ZozavConnectionView::stopScanning()
{
    environment()->ble().stopScanning();
}

void ZozavConnectionView::connectToAmp(int row)
{
    // If the list gives no device for `row`, nothing is connected.
    if (const std::optional<ZozavDevice> device = m_foundAmps->device(row))
        environment()->ble().connect(*device);
}

void ZozavConnectionView::forgetAmp()
{
    environment()->ble().forgetSavedAmp();
}

RecentTones *ZozavConnectionView::recentTones() const
{
    return &environment()->recentTones();
}

void ZozavConnectionView::appear()
{
    Clock &clock = environment()->clock();
    // The hints and the hand-over get separate schedulers, so cancelling one never stops the
    // other.
    m_scanHintTask = std::make_unique<ZozavSingleShotScheduler>(clock);
    m_boardTask = std::make_unique<ZozavSingleShotScheduler>(clock);
    ZozavBLEManager &ble = environment()->ble();
    connect(&ble, &ZozavBLEManager::stateChanged, this, &ZozavConnectionView::managerStateChanged);
    connect(&ble, &ZozavBLEManager::discoveredDevicesChanged, this, &ZozavConnectionView::devicesChanged);
    connect(&ble, &ZozavBLEManager::lastErrorChanged, this, &ZozavConnectionView::noAmpDescriptionChanged);
    connect(
        ble.ampToneModel(), &AmpToneModel::effectSlotsChanged, this, &ZozavConnectionView::slotCountChanged);
    // Properties read before `appear()` missed the manager's current values. These signals and the
    // direct call to `managerStateChanged()` bring the face, list and tasks up to date at once.
    emit noAmpDescriptionChanged();
    emit slotCountChanged();
    m_foundAmps->setDevices(ble.discoveredDevices());
    emit listsFoundAmpsChanged();
    managerStateChanged();
}

const ManagerState &ZozavConnectionView::state() const
{
    return environment()->ble().state();
}

void ZozavConnectionView::managerStateChanged()
{
    const Face current = face(state().connection);
    if (current != m_face) {
        m_face = current;
        emit faceChanged();
    }
    // These steps run after the face is updated because both read `m_face`.
    updateEmptyScanList();
    updateBoardTask();
}

void ZozavConnectionView::devicesChanged()
{
    // The listing flag is compared before and after the update, so its signal fires only when the
    // list turns empty or non-empty.
    const bool listed = listsFoundAmps();
    m_foundAmps->setDevices(environment()->ble().discoveredDevices());
    if (listed != listsFoundAmps())
        emit listsFoundAmpsChanged();
    updateEmptyScanList();
}

void ZozavConnectionView::updateEmptyScanList()
{
    const bool shown = m_face == Face::Scanning && !listsFoundAmps();
    // An unchanged value returns here, so manager updates during one empty scan do not restart the
    // hint timer.
    if (shown == m_emptyScanListShown)
        return;
    m_emptyScanListShown = shown;
    if (shown)
        startScanHints();
    else
        resetScanHints();
}

void ZozavConnectionView::startScanHints()
{
    setScanHints(false, false);
    // For example, with the empty list shown at 0 s, the scan hint appears at 10 s and the retry
    // hint at 15 s.
    m_scanHintTask->schedule(scanHintDelay, [this] {
        setScanHints(true, m_showRetryHint);
        m_scanHintTask->schedule(retryHintDelay, [this] { setScanHints(m_showScanHint, true); });
    });
}

void ZozavConnectionView::resetScanHints()
{
    // The timer ends with the list that started it: left running, it would
    // count a later scan's hints from the earlier one's start.
    m_scanHintTask->cancel();
    setScanHints(false, false);
}

void ZozavConnectionView::setScanHints(bool scan, bool retry)
{
    // One signal covers both flags and `scanHintText`. An unchanged pair emits nothing.
    if (scan == m_showScanHint && retry == m_showRetryHint)
        return;
    m_showScanHint = scan;
    m_showRetryHint = retry;
    emit scanHintChanged();
}

void ZozavConnectionView::updateBoardTask()
{
    // Clearing the key means that coming back to the connection face reruns the hand-over, even
    // with the same key.
    if (m_face != Face::Connection) {
        // The task belongs to the connection face and ends with it.
        m_boardTask->cancel();
        m_boardTaskKey.reset();
    } else {
        const QString key = boardTaskKey(state());
        if (key != m_boardTaskKey) {
            m_boardTaskKey = key;
            runBoardTask();
        }
    }
    // `showsBoard` is recomputed here on every state change, so losing the connection or the tone
    // hides the board at once.
    const bool shows = boardReadyCondition(state()) && m_readyToPresentBoard;
    if (shows != m_showsBoard) {
        m_showsBoard = shows;
        emit boardChanged();
    }
}

void ZozavConnectionView::runBoardTask()
{
    m_boardTask->cancel();
    if (!boardReadyCondition(state())) {
        // A key that is not ready clears the flag, so the next ready key waits the full 0.6 s.
        setReadyToPresentBoard(false);
        return;
    }
    // If the flag is still true (as it starts), the board shows without delay. For example, a
    // screen built while the tone is already loaded shows it at once at the check in
    // `updateBoardTask()`.
    if (m_readyToPresentBoard)
        return;
    m_boardTask->schedule(boardDelay, [this] {
        // The condition is checked again when the delay ends. The flag is set only if the amp is
        // still connected and loaded.
        if (boardReadyCondition(state()))
            setReadyToPresentBoard(true);
    });
}

void ZozavConnectionView::setReadyToPresentBoard(bool ready)
{
    if (ready == m_readyToPresentBoard)
        return;
    m_readyToPresentBoard = ready;
    const bool shows = boardReadyCondition(state()) && m_readyToPresentBoard;
    // `boardChanged` always fires here because `readyToPresentBoard` itself changed, and it shares
    // that signal with `showsBoard`.
    m_showsBoard = shows;
    emit boardChanged();
}
