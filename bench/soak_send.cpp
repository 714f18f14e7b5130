// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// A seeded soak of whole-tone sends against a simulated amp of each model on
// virtual time, with faults on the link and edits between sends; prints one
// table of outcomes per model and what happened in the first sends that went
// wrong, left the board unlike the amp, or failed while the amp held the tone.
// Exits 1 when a send hung or went wrong, or the board differed from the amp.
//   soak_send [--sends N] [--seed S] [--fault-rate R] [--no-faults] [--model "Zozav 2"]
//             [--slow-amp SHARE] [--out-of-order]
#include "ToneSendSoak.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The manager's own notes on what it drops are the soak's everyday noise.
    QLoggingCategory::setFilterRules(QStringLiteral("ampwright.*.info=false\nampwright.*.warning=false"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Soak of whole-tone sends against simulated amps"));
    parser.addHelpOption();
    const QCommandLineOption sends(QStringLiteral("sends"), QStringLiteral("Sends per model."),
        QStringLiteral("count"), QStringLiteral("1000"));
    const QCommandLineOption seed(QStringLiteral("seed"), QStringLiteral("Seed of the run."),
        QStringLiteral("seed"), QStringLiteral("1"));
    const QCommandLineOption faultRate(QStringLiteral("fault-rate"),
        QStringLiteral("Chance that one message meets a fault."), QStringLiteral("fraction"),
        QStringLiteral("0.05"));
    const QCommandLineOption noFaults(QStringLiteral("no-faults"), QStringLiteral("A clean link."));
    const QCommandLineOption model(
        QStringLiteral("model"), QStringLiteral("Only this amp model."), QStringLiteral("name"));
    const QCommandLineOption slowAmp(QStringLiteral("slow-amp"),
        QStringLiteral("Share of sends that meet an amp answering 0.3 to 2.5 s late."),
        QStringLiteral("fraction"), QStringLiteral("0"));
    const QCommandLineOption outOfOrder(
        QStringLiteral("out-of-order"), QStringLiteral("The amp answers tone requests out of turn."));
    parser.addOptions({ sends, seed, faultRate, noFaults, model, slowAmp, outOfOrder });
    parser.process(app);

    QList<ZozavAmpModel> models { ZozavAmpModel::Zozav2, ZozavAmpModel::ZozavGO, ZozavAmpModel::Zozav40 };
    if (parser.isSet(model))
        models = { zozavAmpModelFromName(parser.value(model)) };
    int unexpected = 0;
    for (const ZozavAmpModel ampModel : std::as_const(models)) {
        ToneSendSoak::Options options;
        options.model = ampModel;
        options.sends = parser.value(sends).toInt();
        options.seed = parser.value(seed).toUInt();
        options.faults = !parser.isSet(noFaults);
        options.faultRate = parser.value(faultRate).toDouble();
        options.slowAmpShare = parser.value(slowAmp).toDouble();
        options.outOfOrderReplies = parser.isSet(outOfOrder);
        const ToneSendSoak::Report report = ToneSendSoak::run(options);
        std::printf("%s", qPrintable(report.table()));
        const std::pair<const char *, const QStringList *> examples[] = {
            { "hung or wrong", &report.unexpected },
            { "wrong that no read shows", &report.unseenExamples },
            { "board differs from the amp", &report.boardExamples },
            { "false failures", &report.falseFailureExamples },
        };
        for (const auto &[title, lines] : examples) {
            if (lines->isEmpty())
                continue;
            std::printf("  first %s:\n", title);
            for (const QString &line : *lines)
                std::printf("    %s\n", qPrintable(line));
        }
        std::printf("\n");
        std::fflush(stdout);
        unexpected += report.faultCount();
    }
    return unexpected == 0 ? 0 : 1;
}
