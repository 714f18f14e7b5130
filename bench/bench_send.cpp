// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bench-libs: ampwright_connection ampwright_simulation
// CPU time of one whole tone send through the Bluetooth manager against a
// simulated amp with no link delay: the payload cut into blocks, written and
// acknowledged, the preset switch, the tone loaded into the live model, and
// the amp's tone read back and compared with the tone sent.  Virtual time runs on a
// ManualClock, so only the work is measured.
#include "ManualClock.h"
#include "SimulatedAmp.h"
#include "SimulatedCentral.h"
#include "SimulatedPeripheral.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavMessageDecoder.h"
#include "ZozavSavedAmpStore.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <array>
#include <benchmark/benchmark.h>
#include <memory>
#include <optional>

namespace {

const QString ampId = QStringLiteral("C0:FF:EE:00:00:B0");
constexpr double step = 0.01;

class MemorySavedAmpStore final : public ZozavSavedAmpStoring
{
public:
    std::optional<ZozavSavedAmp> load() const override { return m_amp; }
    void save(const ZozavSavedAmp &amp) override { m_amp = amp; }
    void clear() override { m_amp.reset(); }

private:
    std::optional<ZozavSavedAmp> m_amp;
};

// The amp's own tone under another name with every value moved.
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

// The send has ended: the amp was seen to hold the tone, no transfer or read
// is under way or due, and the tone is in the live model.
bool sendComplete(const ZozavBLEManager &manager, const QString &name)
{
    return manager.isSettled() && manager.ampToneModel()->toneName() == name;
}

void wholeToneSend(benchmark::State &state, const QString &modelName)
{
    ManualClock clock;
    QTemporaryDir settingsDir;
    MemorySavedAmpStore store;
    auto central = std::make_unique<SimulatedCentral>(clock, ZozavCentralState::PoweredOn);
    SimulatedCentral *simulated = central.get();
    const auto peripheral = simulated->addAmp(ampId, modelName);
    QSettings settings(settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat);
    ZozavBLEManager manager(std::move(central), clock, store, settings);
    manager.startScanning();
    clock.advance(0.05);
    for (const ZozavDevice &device : manager.discoveredDevices()) {
        if (device.id == ampId)
            manager.connect(device);
    }
    clock.advance(3.0);
    if (!manager.state().connection.isConnected() || !manager.ampToneModel()->isToneLoaded()) {
        state.SkipWithError("the simulated amp did not connect");
        return;
    }

    const ZozavTonePayload base = peripheral->amp()->currentTone();
    const std::array<ZozavTonePayload, 2> tones { variantTone(base, QStringLiteral("Bench A"), 0.25f),
        variantTone(base, QStringLiteral("Bench B"), 0.75f) };
    std::size_t next = 0;
    double virtualSeconds = 0;
    for (auto _ : state) {
        const ZozavTonePayload &tone = tones[next++ % tones.size()];
        const double start = clock.elapsed();
        manager.sendTone(tone, std::nullopt);
        while (!sendComplete(manager, tone.meta.name)) {
            clock.advance(step);
            if (clock.elapsed() - start > 60.0) {
                state.SkipWithError("the send did not end");
                return;
            }
        }
        virtualSeconds += clock.elapsed() - start;
        QCoreApplication::processEvents();
        peripheral->clearRecords();
        peripheral->amp()->clearRecords();
    }
    state.counters["virtual_s"] = benchmark::Counter(virtualSeconds, benchmark::Counter::kAvgIterations);
    if (!manager.lastErrorText().isEmpty())
        state.SkipWithError(qPrintable(manager.lastErrorText()));
}

void BM_WholeToneSend_Zozav2(benchmark::State &state)
{
    wholeToneSend(state, QStringLiteral("Zozav 2"));
}
void BM_WholeToneSend_ZozavGO(benchmark::State &state)
{
    wholeToneSend(state, QStringLiteral("Zozav GO"));
}
void BM_WholeToneSend_Zozav40(benchmark::State &state)
{
    wholeToneSend(state, QStringLiteral("Zozav 40"));
}

} // namespace

BENCHMARK(BM_WholeToneSend_Zozav2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeToneSend_ZozavGO)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WholeToneSend_Zozav40)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    // The decoder announces its messages through the event loop.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
