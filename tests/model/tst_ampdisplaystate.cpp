// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AmpDisplayState.h"

#include <QTest>

using namespace Qt::StringLiterals;
using OptionalTone = std::optional<ToneReference>;
using Chain = QList<AmpToneModel::EffectSlot>;

Q_DECLARE_METATYPE(OptionalTone)
Q_DECLARE_METATYPE(AmpDisplayState)

char *toString(const AmpDisplayState &state)
{
    // QCOMPARE prints mismatched AmpDisplayState values through this overload. The image is shown
    // either as a URL with its gain category or as a bare category, one form for each kind of
    // ToneImage.
    QString image = u"none"_s;
    if (state.image) {
        image = state.image->isUrl()
            ? u"url %1 (%2)"_s.arg(state.image->address(), state.image->gainCategory().rawValue())
            : u"category %1"_s.arg(state.image->gainCategory().rawValue());
    }
    const QString amp = state.ampInfo ? u"%1/%2"_s.arg(state.ampInfo->name, state.ampInfo->icon) : u"none"_s;
    const QString text = u"name \"%1\", image %2, creator %3, amp %4"_s.arg(
        state.name, image, state.creatorName.value_or(u"none"_s), amp);
    // QTest takes ownership of the returned C string and releases it with delete[], so it is
    // allocated with qstrdup.
    return qstrdup(text.toUtf8().constData());
}

namespace {

// Builds a chain of noise gate, compressor and booster, with ampId in the last slot. The
// expectations treat "Plexi" as an amp with a category and "Fuzz" as having none.
Chain chainWithAmp(const QString &ampId)
{
    Chain chain;
    chain << AmpToneModel::EffectSlot { u"bias.noisegate"_s, std::nullopt, true, { 0.5f, 0.5f } }
          << AmpToneModel::EffectSlot { u"Compressor"_s, std::nullopt, true, { 0.5f, 0.5f } }
          << AmpToneModel::EffectSlot { u"Booster"_s, std::nullopt, true, { 0.5f } }
          << AmpToneModel::EffectSlot { ampId, std::nullopt, true, { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f } };
    return chain;
}

ToneReference reference(const QString &name, const ToneImage &image, std::optional<QString> creator)
{
    ToneReference tone;
    // The id prefix depends only on whether a creator is given.
    tone.id = creator ? u"cloud-42"_s : u"local-0000"_s;
    tone.name = name;
    tone.image = image;
    tone.creatorName = std::move(creator);
    return tone;
}

} // namespace

class TestAmpDisplayState : public QObject
{
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
};

void TestAmpDisplayState::summary_data()
{
    QTest::addColumn<OptionalTone>("currentTone");
    QTest::addColumn<QString>("modelName");
    QTest::addColumn<Chain>("chain");
    QTest::addColumn<bool>("isSending");
    QTest::addColumn<AmpDisplayState>("expected");

    const ToneImage cloudImage = ToneImage::url(u"https://img.example/t.png"_s, AmpGainCategory::HighGain);
    const ToneImage savedImage = ToneImage::category(AmpGainCategory::Bass);
    const ToneReference cloudTone = reference(u"Cloud Tone"_s, cloudImage, u"Ada"_s);
    const ToneReference savedTone = reference(u"Saved Tone"_s, savedImage, std::nullopt);
    const AmpToneModel::AmpInfo plexi { u"Plexiglass"_s, u"guitars"_s };
    const ToneImage crunch = ToneImage::category(AmpGainCategory::Crunch);

    // Each expected state lists, in order, the name, image, creator and amp info. With no tone and
    // no model, the name falls back to "No tone" and every other part is empty.
    QTest::newRow("nothing at all") << OptionalTone() << QString() << Chain {} << false
                                    << AmpDisplayState(
                                           u"No tone"_s, std::nullopt, std::nullopt, std::nullopt);
    // A Plexi chain gives the Crunch category picture and the amp info, and the model name is
    // shown.
    QTest::newRow("tone read from the amp")
        << OptionalTone() << u"Amp Tone"_s << chainWithAmp(u"Plexi"_s) << false
        << AmpDisplayState(u"Amp Tone"_s, crunch, std::nullopt, plexi);
    QTest::newRow("unnamed chain from the amp")
        << OptionalTone() << QString() << chainWithAmp(u"Plexi"_s) << false
        << AmpDisplayState(u"No tone"_s, crunch, std::nullopt, plexi);
    // When the last slot has no gain category, neither an image nor amp info appears, but the
    // model name is still used.
    QTest::newRow("chain without an amp")
        << OptionalTone() << u"Odd"_s << chainWithAmp(u"Fuzz"_s) << false
        << AmpDisplayState(u"Odd"_s, std::nullopt, std::nullopt, std::nullopt);
    // While sending, the name becomes "Sending…", the creator and amp info are hidden, and the
    // image comes from the current tone.
    QTest::newRow("ToneShare tone being sent")
        << OptionalTone(cloudTone) << u"Amp Tone"_s << chainWithAmp(u"Plexi"_s) << true
        << AmpDisplayState(u"Sending…"_s, cloudImage, std::nullopt, std::nullopt);
    // With no current tone, sending falls back to the amp's category picture.
    QTest::newRow("sending without a current tone shows the amp picture")
        << OptionalTone() << u"Amp Tone"_s << chainWithAmp(u"Plexi"_s) << true
        << AmpDisplayState(u"Sending…"_s, crunch, std::nullopt, std::nullopt);
    // A tone with a creator shows that creator and hides the amp info. In the next row, a tone
    // without a creator shows the amp info instead.
    QTest::newRow("ToneShare tone shows its creator")
        << OptionalTone(cloudTone) << u"Amp Tone"_s << chainWithAmp(u"Plexi"_s) << false
        << AmpDisplayState(u"Cloud Tone"_s, cloudImage, u"Ada"_s, std::nullopt);
    QTest::newRow("saved tone shows the amp")
        << OptionalTone(savedTone) << u"Amp Tone"_s << chainWithAmp(u"Plexi"_s) << false
        << AmpDisplayState(u"Saved Tone"_s, savedImage, std::nullopt, plexi);
    // An empty name on the current tone is shown as it is, not replaced by the model name or "No
    // tone".
    QTest::newRow("current tone with an empty name keeps it")
        << OptionalTone(reference(QString(), savedImage, std::nullopt)) << u"Amp Tone"_s
        << chainWithAmp(u"Plexi"_s) << false << AmpDisplayState(QString(), savedImage, std::nullopt, plexi);
}

void TestAmpDisplayState::summary()
{
    QFETCH(OptionalTone, currentTone);
    QFETCH(QString, modelName);
    QFETCH(Chain, chain);
    QFETCH(bool, isSending);
    QFETCH(AmpDisplayState, expected);

    AmpToneModel model;
    // load is skipped when both the name and the chain are empty, so the "nothing at all" row
    // checks a model that was never loaded.
    if (!chain.isEmpty() || !modelName.isEmpty())
        model.load(modelName, chain, false);
    QCOMPARE(AmpDisplayState(currentTone, model, isSending), expected);
}

QTEST_GUILESS_MAIN(TestAmpDisplayState)
#include "tst_ampdisplaystate.moc"
