/*
 * Wires a ZozavBLEManager to a SimulatedCentral that runs on a ManualClock, so Bluetooth behaviour
 * is driven only by advancing virtual time. The manager also gets an in-memory saved-amp store and
 * a log store that keeps its entries for inspection. A test builds the fixture with a radio state
 * and an optional remembered amp, then calls run() to let the simulation progress. connectTo()
 * chains a scan, a lookup and a connect, with a pause after each step. The manager owns the
 * simulated central, and the fixture keeps only a raw pointer to it for driving the simulated
 * world.
 */
#pragma once

// A Bluetooth manager on virtual time, facing a simulated world of amps,
// with an in-memory remembered amp and a log store that records its entries.

#include "BLELogStore.h"
#include "ManualClock.h"
#include "SimulatedCentral.h"
#include "TestSettings.h"
#include "ZozavBLEManager.h"
#include "ZozavSavedAmpStore.h"

#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class MemorySavedAmpStore final : public ZozavSavedAmpStoring
{
public:
    // Public so a test can preset a remembered amp before the manager is built, or inspect what
    // the manager saved.
    std::optional<ZozavSavedAmp> amp;
    // Counts clear() calls, so a test can tell a forgotten amp from one that was never saved.
    int clears = 0;

    std::optional<ZozavSavedAmp> load() const override { return amp; }
    void save(const ZozavSavedAmp &saved) override { amp = saved; }
    void clear() override
    {
        amp.reset();
        ++clears;
    }
};

// Keeps every entry instead of writing it.
class RecordingLogStore final : public BLELogStore
{
public:
    explicit RecordingLogStore(Clock &clock)
        : BLELogStore(clock, QString(), false)
    {
    }

    // Appends under the mutex, so entries() never sees a half-appended list even if logging and
    // reading happen on different threads.
    void append(const Entry &entry) override
    {
        const QMutexLocker lock(&m_mutex);
        m_entries.append(entry);
    }

    // Returns a copy taken under the lock, so callers can iterate without holding the mutex.
    QList<Entry> entries() const
    {
        const QMutexLocker lock(&m_mutex);
        return m_entries;
    }
    // "category/event" of every entry, in order.
    QStringList names() const
    {
        QStringList result;
        // Works on one snapshot from entries(), so the result keeps the recorded order and is
        // built outside the lock.
        for (const Entry &entry : entries())
            result.append(entry.category + QLatin1Char('/') + entry.event);
        return result;
    }
    // Entries whose category and event both match exactly, in recorded order; an empty list if
    // none do.
    QList<Entry> named(const QString &category, const QString &event) const
    {
        QList<Entry> result;
        for (const Entry &entry : entries()) {
            if (entry.category == category && entry.event == event)
                result.append(entry);
        }
        return result;
    }

private:
    // Mutable so the const readers can still lock it.
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};

struct BLEManagerFixture
{
    TestSettings settings;
    ManualClock clock;
    MemorySavedAmpStore savedAmps;
    // Brace-initialised from clock, which works only because clock is declared above log and so is
    // constructed first.
    RecordingLogStore log { clock };
    // Non-owning: the manager owns the central through its unique_ptr, and this pointer stays
    // valid while manager lives.
    SimulatedCentral *central = nullptr;
    std::unique_ptr<ZozavBLEManager> manager;

    explicit BLEManagerFixture(ZozavCentralState radio = ZozavCentralState::poweredOn,
        std::optional<ZozavSavedAmp> remembered = std::nullopt)
    {
        // Filled before the manager is constructed, so anything the manager loads at start already
        // sees the remembered amp.
        savedAmps.amp = std::move(remembered);
        auto simulated = std::make_unique<SimulatedCentral>(clock, radio);
        // The raw pointer is taken before the move, because the unique_ptr is empty once it has
        // been moved into the manager.
        central = simulated.get();
        manager = std::make_unique<ZozavBLEManager>(std::move(simulated), clock, savedAmps, &log);
    }

    // Advances virtual time by 0.05 s by default, enough for one round of simulated events.
    void run(double seconds = 0.05) { clock.advance(seconds); }

    // The listed device with this identifier.
    std::optional<ZozavDevice> device(const QString &identifier) const
    {
        // Linear scan of the manager's current list; returns the first device whose id matches
        // exactly, or nullopt.
        for (const ZozavDevice &listed : manager->discoveredDevices()) {
            if (listed.id == identifier)
                return listed;
        }
        return std::nullopt;
    }

    // Scans, connects to the amp and waits until its tone is loaded.
    bool connectTo(const QString &identifier)
    {
        // Scanning is started and left running, and 0.05 s of virtual time lets adverts arrive
        // before the lookup.
        manager->startScanning();
        run();
        const std::optional<ZozavDevice> listed = device(identifier);
        // Returns false when the amp has not been discovered yet, without trying to connect.
        if (!listed)
            return false;
        manager->connect(*listed);
        // One virtual second for connecting, service discovery and the tone read.
        run(1.0);
        // True only if the link is up and the tone has finished loading; a connected amp with no
        // tone yet counts as failure.
        return manager->state().connection.isConnected() && manager->ampToneModel()->isToneLoaded();
    }
};
