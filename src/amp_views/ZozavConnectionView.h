// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DiscoveredAmpList.h"
#include "ManagerState.h"
#include "RecentTones.h"
#include "ViewModel.h"

#include <QString>

#include <memory>
#include <optional>

class ZozavSingleShotScheduler;

// The root screen of the amp tab.  It turns the Bluetooth manager's
// connection into one of three faces: no amp (with Scan), scanning (with
// timed hints while nothing is found, then the amps found), and the
// connection face, where the connection steps stand until the amp's tone is
// loaded and the board takes over 0.6 s later.
//
// Timed tasks, on the environment's clock:
// - Scanning hints, while the empty list shows: "Hang in there…" after 10 s,
//   the retry advice 5 s later.  Leaving the empty list clears both and ends
//   the timer, so a new scan starts counting from zero.
// - Hand-over to the board, keyed by `boardTaskKey`: a key that is not ready
//   hides the board; a ready key shows it after 0.6 s, or at once when the
//   screen was built with the board already shown.
//
// The board gets the application's recent tones (`recentTones`).
class ZozavConnectionView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ZozavConnectionModel)
    Q_PROPERTY(Face face READ face NOTIFY faceChanged)
    // "Tap Scan to find your Zozav amp", or the manager's last error.
    Q_PROPERTY(QString noAmpDescription READ noAmpDescription NOTIFY noAmpDescriptionChanged)
    Q_PROPERTY(DiscoveredAmpList *foundAmps READ foundAmps CONSTANT)
    // The scanning face lists amps (else its progress and hint).
    Q_PROPERTY(bool listsFoundAmps READ listsFoundAmps NOTIFY listsFoundAmpsChanged)
    Q_PROPERTY(bool showScanHint READ showScanHint NOTIFY scanHintChanged)
    Q_PROPERTY(bool showRetryHint READ showRetryHint NOTIFY scanHintChanged)
    Q_PROPERTY(QString scanHintText READ scanHintText NOTIFY scanHintChanged)
    Q_PROPERTY(bool readyToPresentBoard READ readyToPresentBoard NOTIFY boardChanged)
    // The board replaces the steps card.
    Q_PROPERTY(bool showsBoard READ showsBoard NOTIFY boardChanged)
    Q_PROPERTY(int slotCount READ slotCount NOTIFY slotCountChanged)
    Q_PROPERTY(RecentTones *recentTones READ recentTones NOTIFY environmentChanged)

public:
    enum class Face { NoAmp, Scanning, Connection };
    Q_ENUM(Face)

    static constexpr double scanHintDelay = 10.0;
    static constexpr double retryHintDelay = 5.0;
    static constexpr double boardDelay = 0.6;

    // `readyToPresentBoard` starts as the screen is built with: true, so a
    // loaded amp shows the board at once.
    explicit ZozavConnectionView(QObject *parent = nullptr);
    ~ZozavConnectionView() override;

    static Face face(const ZozavConnectionState &connection);
    // Connected (any amp) and the tone loaded.
    static bool boardReadyCondition(const ManagerState &state);
    // "connected(Zozav 40)-true", "scanning-false".
    static QString boardTaskKey(const ManagerState &state);

    Face face() const;
    QString noAmpDescription() const;
    DiscoveredAmpList *foundAmps() const { return m_foundAmps.get(); }
    bool listsFoundAmps() const { return m_foundAmps->rowCount() > 0; }
    bool showScanHint() const { return m_showScanHint; }
    bool showRetryHint() const { return m_showRetryHint; }
    QString scanHintText() const;
    bool readyToPresentBoard() const { return m_readyToPresentBoard; }
    bool showsBoard() const;
    int slotCount() const;
    RecentTones *recentTones() const;

    // "Scan", "Stop Scanning", a found amp's row, the steps' "Forget Amp".
    Q_INVOKABLE void scan();
    Q_INVOKABLE void stopScanning();
    Q_INVOKABLE void connectToAmp(int row);
    Q_INVOKABLE void forgetAmp();

signals:
    void faceChanged();
    void noAmpDescriptionChanged();
    void listsFoundAmpsChanged();
    void scanHintChanged();
    void boardChanged();
    void slotCountChanged();

protected:
    void appear() override;

private:
    const ManagerState &state() const;
    void managerStateChanged();
    void devicesChanged();
    // The empty scanning list came on screen or went.
    void updateEmptyScanList();
    void startScanHints();
    void resetScanHints();
    void setScanHints(bool scan, bool retry);
    // Runs the hand-over when the face shows and its key changed.
    void updateBoardTask();
    void runBoardTask();
    void setReadyToPresentBoard(bool ready);

    std::unique_ptr<DiscoveredAmpList> m_foundAmps;
    std::unique_ptr<ZozavSingleShotScheduler> m_scanHintTask;
    std::unique_ptr<ZozavSingleShotScheduler> m_boardTask;
    Face m_face = Face::NoAmp;
    bool m_emptyScanListShown = false;
    bool m_showScanHint = false;
    bool m_showRetryHint = false;
    bool m_readyToPresentBoard = true;
    bool m_showsBoard = false;
    // The key the hand-over last ran for, while the connection face shows.
    std::optional<QString> m_boardTaskKey;
};
