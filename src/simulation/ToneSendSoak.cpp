// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneSendSoak.h"

#include "EffectInfo.h"
#include "ManualClock.h"
#include "SimulatedAmp.h"
#include "SimulatedCentral.h"
#include "SimulatedPeripheral.h"
#include "SoakJudge.h"
#include "SoakSendTrail.h"
#include "SoakToneMaker.h"
#include "Zozav2ToneUploader.h"
#include "ZozavBLEManager.h"
#include "ZozavSavedAmpStore.h"
#include "ZozavSingleShotScheduler.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>
#include <optional>
#include <unistd.h>

namespace {

const QString ampId = QStringLiteral("C0:FF:EE:50:A4:01");
// Virtual time moves in steps this long while a send is watched.
constexpr double step = 0.05;
// A send not over after this long is hung.
constexpr double hangLimit = 120.0;
// Quiet time after a send has ended, before it is classed.
constexpr double quietTime = 1.0;
// The latest a message arrives when the link delays it.
constexpr double longestDelay = 2.0;
// Time for edits to reach the amp and come back before the next send: past
// the longest delay, so that no edit overtakes the next tone (which a real
// link, whose messages keep their order, never lets happen).
constexpr double editTime = longestDelay + 0.5;
// The longest wait for the board's edits to be checked against the amp.
constexpr double editCheckLimit = 10.0;
// How many sends of each kind are described in the report.
constexpr int describedLimit = 8;
// Share of sends that change only the tempo, a level or a text of the tone
// the amp holds.
constexpr double variantShare = 0.3;

class MemorySavedAmpStore final : public ZozavSavedAmpStoring
{
public:
    std::optional<ZozavSavedAmp> load() const override { return m_amp; }
    void save(const ZozavSavedAmp &amp) override { m_amp = amp; }
    void clear() override { m_amp.reset(); }

private:
    std::optional<ZozavSavedAmp> m_amp;
};

// One model's run: the simulated world, the manager and the bookkeeping.
class SoakRun
{
public:
    explicit SoakRun(const ToneSendSoak::Options &options)
        : m_options(options)
        , m_random(options.seed, quint32(options.model) + 1)
        , m_tones(m_random)
        , m_trail(m_clock)
        , m_disconnect(m_clock)
    {
        auto central = std::make_unique<SimulatedCentral>(m_clock, ZozavCentralState::PoweredOn);
        m_central = central.get();
        const ZozavAmpModel model = options.model;
        const QString name
            = zozavAmpModelDisplayText(model == ZozavAmpModel::Unknown ? ZozavAmpModel::Zozav40 : model);
        m_peripheral = m_central->addAmp(ampId, name, SimulatedAmpBehaviour::forModel(model));
        // A fresh settings file: the noise gate option is off, so the amp is
        // sent each tone as it stands.
        m_manager = std::make_unique<ZozavBLEManager>(
            std::move(central), m_clock, m_savedAmps, m_settings, &m_trail);
        m_report.modelName = name;
        m_report.options = options;
    }

    ToneSendSoak::Report run();

private:
    SimulatedAmp &amp() const { return *m_peripheral->amp(); }
    bool connect();
    bool waitFor(double limit, const std::function<bool()> &condition);
    bool isSettled() const;
    void startFaults();
    void startOutOfOrderReplies();
    // Whether the amp answers late from this send to the next.
    void pickAmpSpeed();
    void send(int number);
    ToneSendSoak::Outcome classify(const ZozavTonePayload &tone,
        const std::optional<ToneReference> &reference, bool ended, QString &why);
    void describe(QStringList &examples, int number, const QString &what) const;
    void editBetweenSends();
    // When the application last wrote an edit to the amp, as the amp's
    // records show.
    double lastEditWritten() const;
    void editOnTheAmp();
    void editOnTheBoard();
    void recover();

    ToneSendSoak::Options m_options;
    SoakRandom m_random;
    SoakToneMaker m_tones;
    ManualClock m_clock;
    SoakSendTrail m_trail;
    QTemporaryDir m_settingsDir;
    QSettings m_settings { m_settingsDir.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat };
    MemorySavedAmpStore m_savedAmps;
    SimulatedCentral *m_central = nullptr;
    std::shared_ptr<SimulatedPeripheral> m_peripheral;
    std::unique_ptr<ZozavBLEManager> m_manager;
    ZozavSingleShotScheduler m_disconnect;
    bool m_disconnected = false;
    int m_number = 0;
    ToneSendSoak::Report m_report;
};

bool SoakRun::waitFor(double limit, const std::function<bool()> &condition)
{
    const double start = m_clock.elapsed();
    while (!condition()) {
        if (m_clock.elapsed() - start >= limit)
            return false;
        m_clock.advance(step);
    }
    return true;
}

bool SoakRun::connect()
{
    m_manager->startScanning();
    m_clock.advance(0.1);
    for (const ZozavDevice &device : m_manager->discoveredDevices()) {
        if (device.id == ampId)
            m_manager->connect(device);
    }
    return waitFor(40.0, [this] {
        return m_manager->state().connection.isConnected() && m_manager->ampToneModel()->isToneLoaded();
    });
}

bool SoakRun::isSettled() const
{
    // No read under way or due either: a send that failed is over once the
    // amp's tone has been read for the board.
    return m_manager->isSettled();
}

void SoakRun::startFaults()
{
    if (!m_options.faults)
        return;
    SimulatedRandomFaults random;
    random.seed = m_random.next();
    random.rate = m_options.faultRate;
    random.maxDelay = longestDelay;
    amp().faults().setRandomFaults(random);
    // Notifications cut at odd places and joined when due together, and
    // bytes that belong to no block between the blocks.
    m_peripheral->setNotificationSizes({ 20, 7, 64, 33, 128, 3 }, true);
    m_peripheral->setJunkBetweenBlocks(QByteArray("\x00\xF7junk\x01", 7));
}

void SoakRun::startOutOfOrderReplies()
{
    if (m_options.outOfOrderReplies)
        amp().setReplySpread(ToneSendSoak::replySpread, m_random.next());
}

void SoakRun::pickAmpSpeed()
{
    // Drawn only when asked for, so that a run without a slow amp meets the
    // tones and faults it always met.
    if (m_options.slowAmpShare <= 0)
        return;
    const auto [fastest, slowest] = ToneSendSoak::slowAmpDelay;
    amp().behaviour().responseDelay
        = m_random.chance(m_options.slowAmpShare) ? double(m_random.between(fastest, slowest)) : 0.0;
}

ToneSendSoak::Outcome SoakRun::classify(
    const ZozavTonePayload &tone, const std::optional<ToneReference> &reference, bool ended, QString &why)
{
    using Outcome = ToneSendSoak::Outcome;
    if (!ended) {
        why = QStringLiteral("still under way: %1").arg(m_manager->state().description());
        return Outcome::hung;
    }
    const ZozavTonePayload &held = amp().currentTone();
    const std::optional<QString> ampDiffers = SoakJudge::toneDifference(SoakJudge::stored(tone), held);
    const AmpToneModel &model = *m_manager->ampToneModel();
    const std::optional<QString> boardDiffers
        = SoakJudge::boardDifference(model.toneName(), model.effectSlots(), held);
    const QString error = m_manager->lastErrorText();
    const QString state = QStringLiteral("error \"%1\", %2, amp %3")
                              .arg(error, m_manager->state().description(),
                                  ampDiffers ? QStringLiteral("differs from the tone: ") + *ampDiffers
                                             : QStringLiteral("holds the tone"));
    if (boardDiffers) {
        ++m_report.boardDiffers;
        describe(m_report.boardExamples, m_number, QStringLiteral("%1 (%2)").arg(*boardDiffers, state));
    }
    if (m_disconnected)
        return Outcome::interrupted;
    const bool boardNamesTone = reference && m_manager->currentTone() == reference;
    if (!error.isEmpty()) {
        if (error == Zozav2ToneUploader::sendFailedText() && !boardNamesTone) {
            if (!ampDiffers) {
                ++m_report.falseFailures;
                describe(m_report.falseFailureExamples, m_number, state);
            }
            return Outcome::namedFailure;
        }
        why = QStringLiteral("the error \"%1\"").arg(error);
        return Outcome::wrong;
    }
    if (ampDiffers) {
        const SimulatedToneBody::Layout layout = amp().behaviour().replyLayout;
        const bool unseen = SimulatedToneBody::compose(SoakJudge::stored(tone), layout)
            == SimulatedToneBody::compose(held, layout);
        if (unseen) {
            ++m_report.unseenWrongs;
            describe(m_report.unseenExamples, m_number,
                QStringLiteral("reported sent, but the amp holds another tone: %1").arg(*ampDiffers));
            return Outcome::wrong;
        }
        why = QStringLiteral("reported sent, but the amp holds another tone: %1").arg(*ampDiffers);
        return Outcome::wrong;
    }
    if (reference && !boardNamesTone) {
        why = QStringLiteral("the board does not name the tone sent");
        return Outcome::wrong;
    }
    return Outcome::sent;
}

void SoakRun::describe(QStringList &examples, int number, const QString &what) const
{
    if (examples.size() < describedLimit)
        examples.append(
            QStringLiteral("send %1: %2\n      events: %3").arg(number).arg(what, m_trail.text()));
}

void SoakRun::send(int number)
{
    m_number = number;
    const ZozavTonePayload tone
        = m_random.chance(variantShare) ? m_tones.variant(amp().currentTone(), number) : m_tones.tone(number);
    const std::optional<ToneReference> reference = m_tones.reference(tone);
    pickAmpSpeed();
    m_trail.begin();
    m_manager->setLastError(std::nullopt);
    m_disconnected = false;
    if (m_options.faults && m_random.chance(m_options.disconnectRate)) {
        m_disconnect.schedule(m_random.between(0.0, 4.0), [this] {
            m_disconnected = true;
            m_central->disconnectUnexpectedly(ampId);
        });
    }
    m_manager->sendTone(tone, reference);
    // Over once it has settled and stays so for a quiet second (a late
    // message may start a read again).
    const double start = m_clock.elapsed();
    bool ended = false;
    while (!ended && m_clock.elapsed() - start < hangLimit) {
        const double left = hangLimit - (m_clock.elapsed() - start);
        if (!waitFor(left, [this] { return !m_disconnect.isPending() && isSettled(); }))
            break;
        m_clock.advance(quietTime);
        ended = isSettled();
    }
    m_disconnect.cancel();

    QString why;
    const ToneSendSoak::Outcome outcome = classify(tone, reference, ended, why);
    ++m_report.counts[std::size_t(outcome)];
    if (!why.isEmpty())
        describe(m_report.unexpected, number,
            QStringLiteral("%1, %2").arg(ToneSendSoak::outcomeText(outcome), why));
    if (outcome == ToneSendSoak::Outcome::hung)
        recover();
}

void SoakRun::recover()
{
    // Only a new link frees a hung manager.
    m_central->disconnectUnexpectedly(ampId);
    waitFor(60.0, [this] { return isSettled(); });
}

void SoakRun::editOnTheAmp()
{
    const ZozavTonePayload &tone = amp().currentTone();
    if (tone.sigpath.isEmpty())
        return;
    const int position = m_random.below(int(tone.sigpath.size()));
    const ZozavTonePayload::Effect &effect = tone.sigpath.at(position);
    switch (m_random.below(3)) {
    case 0:
        if (!effect.params.isEmpty()) {
            const int index = m_random.below(int(effect.params.size()));
            amp().turnKnob(effect.dspId, index, m_tones.value(effect.dspId, index));
        }
        break;
    case 1:
        amp().flipSwitch(effect.dspId, !effect.active);
        break;
    default:
        if (const QString next = m_tones.effectAt(std::min(position, 6)); next != effect.dspId)
            amp().swapEffect(effect.dspId, next);
        break;
    }
}

void SoakRun::editOnTheBoard()
{
    const QList<AmpToneModel::EffectSlot> chain = m_manager->ampToneModel()->effectSlots();
    if (chain.isEmpty())
        return;
    const int position = m_random.below(int(chain.size()));
    const AmpToneModel::EffectSlot &slot = chain.at(position);
    const QString dspId = slot.canonicalDspId();
    switch (m_random.below(3)) {
    case 0:
        if (!slot.params.isEmpty()) {
            const int index = m_random.below(int(slot.params.size()));
            m_manager->setParameter(dspId, index, m_tones.value(dspId, index));
        }
        break;
    case 1:
        m_manager->setEffectActive(dspId, !slot.active);
        break;
    default:
        if (const QString next = m_tones.effectAt(std::min(position, 6)); next != dspId) {
            const EffectInfo *info = EffectInfo::lookup(next);
            m_manager->replaceEffect(dspId, next, QList<float>(info ? info->params.size() : 0, 0.5f));
        }
        break;
    }
}

void SoakRun::editBetweenSends()
{
    for (int edits = m_random.below(3); edits > 0; --edits)
        editOnTheAmp();
    for (int edits = m_random.below(3); edits > 0; --edits)
        editOnTheBoard();
    // The board's edits are checked against the amp a little later, and may
    // be sent again then; the next tone waits for that (the check's read
    // answered too) and for the edits' own messages.
    waitFor(editCheckLimit, [this] { return !m_manager->areEditsBeingChecked() && isSettled(); });
    m_clock.advance(editTime);
    // A check still open past that limit may send an edit again at any
    // time: the tone waits until the last edit written is past the longest
    // delay too.
    waitFor(editCheckLimit, [this] { return m_clock.elapsed() - lastEditWritten() >= editTime; });
}

double SoakRun::lastEditWritten() const
{
    const QList<SimulatedFrame> &written = amp().received();
    for (auto frame = written.crbegin(); frame != written.crend(); ++frame) {
        if (frame->cmd == 0x01 && (frame->sub == 0x04 || frame->sub == 0x15 || frame->sub == 0x06))
            return frame->at;
    }
    return -editTime;
}

ToneSendSoak::Report SoakRun::run()
{
    if (!connect()) {
        m_report.unexpected.append(QStringLiteral("the simulated amp did not connect"));
        return m_report;
    }
    startFaults();
    startOutOfOrderReplies();
    for (int number = 1; number <= m_options.sends; ++number) {
        send(number);
        editBetweenSends();
        // The simulation's records and anything the event loop holds go now,
        // so that the memory measured is what the application keeps.
        m_report.presetSwitches += amp().received(0x01, 0x38).size();
        m_peripheral->clearRecords();
        QCoreApplication::processEvents();
        if (number == 100)
            m_report.residentAfterFirstHundred = ToneSendSoak::residentBytes();
    }
    m_report.residentAtEnd = ToneSendSoak::residentBytes();
    return m_report;
}

QString mebibytes(qint64 bytes)
{
    return bytes < 0 ? QStringLiteral("-")
                     : QStringLiteral("%1 MiB").arg(double(bytes) / 1048576.0, 0, 'f', 1);
}

} // namespace

ToneSendSoak::Report ToneSendSoak::run(const Options &options)
{
    SoakRun run(options);
    return run.run();
}

QString ToneSendSoak::outcomeText(Outcome outcome)
{
    switch (outcome) {
    case Outcome::sent:
        return QStringLiteral("sent");
    case Outcome::namedFailure:
        return QStringLiteral("named failure");
    case Outcome::interrupted:
        return QStringLiteral("interrupted by a disconnect");
    case Outcome::hung:
        return QStringLiteral("hung");
    case Outcome::wrong:
        return QStringLiteral("wrong");
    }
    return {};
}

qint64 ToneSendSoak::residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    bool ok = false;
    const qint64 pages = fields.size() > 1 ? fields.at(1).toLongLong(&ok) : 0;
    return ok ? pages * qint64(sysconf(_SC_PAGESIZE)) : -1;
}

QString ToneSendSoak::Report::table() const
{
    QString text
        = QStringLiteral("%1: %2 sends, seed %3, %4\n")
              .arg(modelName)
              .arg(options.sends)
              .arg(options.seed)
              .arg(options.faults ? QStringLiteral("faults in %1 of messages, links dropped in %2 of sends")
                                        .arg(options.faultRate)
                                        .arg(options.disconnectRate)
                                  : QStringLiteral("no faults"));
    if (options.slowAmpShare > 0 || options.outOfOrderReplies) {
        QStringList amp;
        if (options.slowAmpShare > 0)
            amp << QStringLiteral("slow (%1 to %2 s late) in %3 of sends")
                       .arg(slowAmpDelay.first)
                       .arg(slowAmpDelay.second)
                       .arg(options.slowAmpShare);
        if (options.outOfOrderReplies)
            amp << QStringLiteral("replies out of turn (up to %1 s apart)").arg(replySpread);
        text += QStringLiteral("  the amp: %1\n").arg(amp.join(QStringLiteral(", ")));
    }
    for (int i = 0; i < outcomeCount; ++i)
        text += QStringLiteral("  %1 %2\n")
                    .arg(outcomeText(Outcome(i)), -28)
                    .arg(counts.at(std::size_t(i)), 5);
    text += QStringLiteral("  %1 %2\n")
                .arg(QStringLiteral("  of which no read shows"), -28)
                .arg(unseenWrongs, 5);
    text += QStringLiteral("  %1 %2\n")
                .arg(QStringLiteral("board differs from the amp"), -28)
                .arg(boardDiffers, 5);
    text += QStringLiteral("  %1 %2\n").arg(QStringLiteral("false failures"), -28).arg(falseFailures, 5);
    int sends = 0;
    for (const int count : counts)
        sends += count;
    if (sends > 0)
        text += QStringLiteral("  %1 %2\n")
                    .arg(QStringLiteral("preset switches per send"), -28)
                    .arg(double(presetSwitches) / sends, 5, 'f', 2);
    text += QStringLiteral("  %1 %2\n")
                .arg(QStringLiteral("resident after 100 sends"), -28)
                .arg(mebibytes(residentAfterFirstHundred));
    text += QStringLiteral("  %1 %2\n")
                .arg(QStringLiteral("resident after the last send"), -28)
                .arg(mebibytes(residentAtEnd));
    return text;
}
