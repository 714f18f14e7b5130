// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bench-libs: ampwright_connection ampwright_simulation
// Wall time of a scan-to-connected and of a whole tone send through the
// Bluetooth manager, over the application's real Bluetooth stack
// (QtBluetoothCentral, QtBluetooth over D-Bus, to the BlueZ stand-in on a
// private bus) beside the same over the simulated central on a real clock.
// Each repetition is one scan or one send; read the medians.  The real
// stack runs with the stand-in's bluetoothd-like delays, at the amp's MTU of
// 23 (the minimum) and 185 (the second argument).
//
//   build/bench/bench_bluez --benchmark_filter=Real
#include "BluezStandIn.h"
#include "BluezStandInProcess.h"
#include "QtBluetoothCentral.h"
#include "SimulatedAmp.h"
#include "SimulatedCentral.h"
#include "SimulatedPeripheral.h"
#include "SystemClock.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavSavedAmpStore.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int waitMs = 60000;

class MemorySavedAmpStore final : public ZozavSavedAmpStoring
{
public:
    std::optional<ZozavSavedAmp> load() const override { return m_amp; }
    void save(const ZozavSavedAmp &amp) override { m_amp = amp; }
    void clear() override { m_amp.reset(); }

private:
    std::optional<ZozavSavedAmp> m_amp;
};

enum class Stack { real, simulated };

// The stand-in the real stack talks to (one for the whole run).
BluezStandInProcess *standIn = nullptr;

SystemClock &clock()
{
    static SystemClock instance;
    return instance;
}

// Runs the event loop until `done`, at most waitMs.
bool waitUntil(const std::function<bool()> &done)
{
    QTimer tick; // wakes the loop now and then, whatever else happens
    tick.start(5);
    const QDeadlineTimer deadline(waitMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

const BluezStandIn::Amp &ampOf(int index)
{
    static const QList<BluezStandIn::Amp> amps = BluezStandIn::defaultAmps();
    return amps.at(index);
}

// A manager over one of the two stacks, with the amp of `index` in reach.
struct Rig
{
    QTemporaryDir settingsDir;
    QSettings settings { settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat };
    MemorySavedAmpStore store;
    // The manager's central, owned by the manager.
    ZozavCentralManaging *radio = nullptr;
    std::unique_ptr<ZozavBLEManager> manager;

    Rig(Stack stack, int index)
    {
        std::unique_ptr<ZozavCentralManaging> central;
        if (stack == Stack::real) {
            central = std::make_unique<QtBluetoothCentral>(clock());
        } else {
            auto simulated = std::make_unique<SimulatedCentral>(clock(), ZozavCentralState::PoweredOn);
            simulated->addAmp(ampOf(index).address, ampOf(index).name);
            central = std::move(simulated);
        }
        radio = central.get();
        manager = std::make_unique<ZozavBLEManager>(std::move(central), clock(), store, settings);
    }

    ~Rig()
    {
        manager->disconnect();
        manager.reset();
        // Lets the link's last D-Bus replies and deferred deletions pass.
        waitUntil([start = QDeadlineTimer(50)] { return start.hasExpired(); });
    }

    bool ready() const
    {
        return manager->state().connection.isConnected() && manager->ampToneModel()->isToneLoaded()
            && manager->state().transfer.isIdle();
    }

    bool scanAndConnect(int index)
    {
        if (!waitUntil([&] { return radio->state() == ZozavCentralState::PoweredOn; }))
            return false;
        manager->startScanning();
        const QString address = ampOf(index).address;
        const auto listed = [&]() -> std::optional<ZozavDevice> {
            for (const ZozavDevice &device : manager->discoveredDevices()) {
                if (device.id == address)
                    return device;
            }
            return std::nullopt;
        };
        if (!waitUntil([&] { return listed().has_value(); }))
            return false;
        manager->connect(*listed());
        return waitUntil([&] { return ready(); });
    }
};

ZozavTonePayload variantTone(ZozavTonePayload tone, const QString &name, float value)
{
    tone.meta.name = name;
    tone.meta.id = name;
    for (ZozavTonePayload::Effect &effect : tone.sigpath) {
        for (ZozavTonePayload::Param &param : effect.params)
            param.value = value;
    }
    return tone;
}

// Sets the amp's MTU on the real stack; the label names the amp (and MTU).
std::string prepare(benchmark::State &state, Stack stack, int index)
{
    std::string label = ampOf(index).name.toStdString();
    if (stack != Stack::real)
        return label;
    const int mtu = int(state.range(1));
    if (!standIn->setMtu(ampOf(index).address, mtu))
        state.SkipWithError("the stand-in refused the MTU");
    return label + " MTU " + std::to_string(mtu);
}

void scanToConnected(benchmark::State &state, Stack stack)
{
    const int index = int(state.range(0));
    const std::string label = prepare(state, stack, index);
    for (auto _ : state) {
        state.PauseTiming();
        auto rig = std::make_unique<Rig>(stack, index);
        state.ResumeTiming();
        if (!rig->scanAndConnect(index)) {
            state.SkipWithError("the amp did not connect");
            return;
        }
        state.PauseTiming();
        rig.reset();
        state.ResumeTiming();
    }
    state.SetLabel(label);
}

void wholeToneSend(benchmark::State &state, Stack stack)
{
    const int index = int(state.range(0));
    const std::string label = prepare(state, stack, index);
    Rig rig(stack, index);
    if (!rig.scanAndConnect(index)) {
        state.SkipWithError("the amp did not connect");
        return;
    }
    const ZozavTonePayload base = SimulatedAmp::defaultTone(zozavAmpModelFromName(ampOf(index).name));
    int sent = 0;
    for (auto _ : state) {
        const ZozavTonePayload tone
            = variantTone(base, QStringLiteral("Bench %1").arg(sent), (sent % 4) * 0.25f);
        ++sent;
        rig.manager->sendTone(tone, std::nullopt);
        const bool done = waitUntil([&] {
            return rig.ready() && rig.manager->isSettled()
                && rig.manager->ampToneModel()->toneName() == tone.meta.name;
        });
        if (!done) {
            state.SkipWithError("the send did not end");
            return;
        }
    }
    state.SetLabel(label);
}

void BM_ScanToConnected_Real(benchmark::State &state)
{
    scanToConnected(state, Stack::real);
}
void BM_ScanToConnected_Simulated(benchmark::State &state)
{
    scanToConnected(state, Stack::simulated);
}
void BM_WholeToneSend_Real(benchmark::State &state)
{
    wholeToneSend(state, Stack::real);
}
void BM_WholeToneSend_Simulated(benchmark::State &state)
{
    wholeToneSend(state, Stack::simulated);
}

// One run per repetition, so that the median is the median of single runs.
void perAmp(benchmark::internal::Benchmark *bench)
{
    bench->DenseRange(0, 2)->Iterations(1)->Repetitions(9)->ReportAggregatesOnly(true)->UseRealTime()->Unit(
        benchmark::kMillisecond);
}

// The same, on the real stack at two MTUs.
void perAmpAndMtu(benchmark::internal::Benchmark *bench)
{
    bench->ArgsProduct({ { 0, 1, 2 }, { 23, 185 } })
        ->Iterations(1)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true)
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_ScanToConnected_Real)->Apply(perAmpAndMtu);
BENCHMARK(BM_ScanToConnected_Simulated)->Apply(perAmp);
BENCHMARK(BM_WholeToneSend_Real)->Apply(perAmpAndMtu);
BENCHMARK(BM_WholeToneSend_Simulated)->Apply(perAmp);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // One stand-in for the whole run: QtBluetooth keeps its bus for the life
    // of the process.
    BluezStandInProcess process(QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN));
    if (!process.start()) {
        fprintf(stderr, "bench_bluez: %s\n", qPrintable(process.errorString()));
        return 1;
    }
    process.pointThisProcessAtIt();
    standIn = &process;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
