// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// bench-libs: ampwright_protocol
#include "EffectInfo.h"
#include "ManualClock.h"
#include "ZozavMessageDecoder.h"
#include "ZozavMessageEncoder.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

// A full tone as the live model would send it: seven catalogue effects with
// every parameter set.
ZozavTonePayload realisticTone(QRandomGenerator &rng)
{
    // The seven categories in the order the tone lists them; the loop draws one effect from each,
    // so every tone has exactly seven effects.
    static const EffectCategory order[]
        = { EffectCategory::NoiseGate, EffectCategory::Comp, EffectCategory::Drive, EffectCategory::Amp,
              EffectCategory::Mod, EffectCategory::Delay, EffectCategory::Reverb };
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    payload.meta.name = QStringLiteral("Crunchy Lead %1").arg(rng.bounded(1000));
    payload.meta.version = QStringLiteral("0");
    payload.meta.id = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
    for (const EffectCategory category : order) {
        const QList<EffectInfo> choices = EffectInfo::effects(category);
        // bounded(n) picks an index in [0, n), so each category's catalogue must hold at least one
        // effect.
        const EffectInfo &info = choices.at(rng.bounded(int(choices.size())));
        // The first field is a coin toss on rng; the parameters are filled in below.
        ZozavTonePayload::Effect effect { rng.bounded(2) == 1, info.dspId, {} };
        // Each parameter gets its own index and a value in [0, 1).
        for (int i = 0; i < info.params.size(); ++i)
            effect.params.append({ i, float(rng.generateDouble()) });
        payload.sigpath.append(effect);
    }
    return payload;
}

// What the amp sends: tone replies (command 0x03) and parameter changes, a
// little junk now and then, cut into 20-byte notifications.
QList<QByteArray> notificationStream(int tones, qsizetype *totalBytes, int *commands)
{
    // The fixed seed makes the stream, and so `commands` and `totalBytes`, the same on every run.
    QRandomGenerator rng(42);
    ZozavMessageEncoder amp;
    QByteArray stream;
    *commands = 0;
    // Each tone adds five commands: its reply blocks count as one, plus four parameter-change
    // frames. With 20 tones, that is 100 commands.
    for (int t = 0; t < tones; ++t) {
        const auto blocks = amp.encodeToneBlocks(realisticTone(rng), false);
        for (QByteArray block : *blocks) {
            block[16 + 4] = char(0x03); // the amp's reply carries command 0x03
            stream += block;
        }
        ++*commands;
        for (int p = 0; p < 4; ++p) {
            QByteArray body
                = QByteArray::fromHex("08 A8") + "LA2AComp" + QByteArray::fromHex("01 CA 3F000000");
            stream += *amp.frameMessage(0x03, 0x37, body);
            ++*commands;
        }
        // Twelve junk bytes follow tones 0, 3, 6 and so on (seven runs for 20 tones). They are not
        // counted, so the decoder must pass over them without losing a command.
        if (t % 3 == 0)
            stream += QByteArray(12, '\x05');
    }
    QList<QByteArray> notifications;
    // The last notification is shorter than 20 bytes when the stream length is not a multiple of
    // 20.
    for (qsizetype p = 0; p < stream.size(); p += 20)
        notifications.append(stream.mid(p, 20));
    *totalBytes = stream.size();
    return notifications;
}

} // namespace

static void BM_DecodeNotificationStream(benchmark::State &state)
{
    qsizetype bytes = 0;
    int commands = 0;
    // The stream is built once, outside the timed loop, so only the decoding is measured.
    const QList<QByteArray> notifications = notificationStream(int(state.range(0)), &bytes, &commands);
    ManualClock clock;
    // One decoder serves all iterations; takePendingMessages drains what each pass decoded.
    ZozavMessageDecoder decoder(clock);
    for (auto _ : state) {
        for (const QByteArray &notification : notifications)
            decoder.append(notification);
        const QList<ZozavCommand> decoded = decoder.takePendingMessages();
        // Each framed command must come back; a miscount means the decoder dropped or split one.
        if (decoded.size() != commands)
            state.SkipWithError("the stream did not decode completely");
        benchmark::DoNotOptimize(decoded.data());
    }
    // Multiplying the per-pass totals by the pass count gives the bytes-per-second and
    // commands-per-second rates.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * commands);
}
BENCHMARK(BM_DecodeNotificationStream)->Arg(1)->Arg(20);

static void BM_ToneToBlocks(benchmark::State &state)
{
    // This is the same seed as BM_ToneBody, so tones[0] is the tone encoded there.
    QRandomGenerator rng(7);
    QList<ZozavTonePayload> tones;
    for (int i = 0; i < 16; ++i)
        tones.append(realisticTone(rng));
    ZozavMessageEncoder encoder;
    // The index cycles through the 16 tones so that no single tone is encoded every time.
    std::size_t i = 0;
    for (auto _ : state) {
        auto blocks = encoder.encodeToneBlocks(tones[i++ % tones.size()], true);
        benchmark::DoNotOptimize(blocks);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToneToBlocks);

static void BM_ToneBody(benchmark::State &state)
{
    QRandomGenerator rng(7);
    const ZozavTonePayload tone = realisticTone(rng);
    for (auto _ : state) {
        // This calls the static encoder directly, so it needs no encoder instance and times only
        // the body.
        auto body = ZozavMessageEncoder::encodePreset(tone);
        benchmark::DoNotOptimize(body);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ToneBody);

BENCHMARK_MAIN();
