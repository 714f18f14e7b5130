// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "EffectSlotView.h"

#include "BoardActions.h"
#include "ObservableSettings.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"

#include <algorithm>

namespace {

// Ids with this prefix name effects the catalogue does not know; isMissingEffect and displayName
// test for it.
const QString missingPrefix = QStringLiteral("_missing.");

// Each word's first letter upper case, the rest lower case; words are
// separated by white space.
QString capitalizedWords(const QString &text)
{
    // Lower-cases everything first, then raises the first letter after each run of white space:
    // "FUZZ box" gives "Fuzz Box".
    QString result = text.toLower();
    bool wordStart = true;
    for (QChar &c : result) {
        if (c.isSpace()) {
            wordStart = true;
        } else if (wordStart) {
            c = c.toUpper();
            wordStart = false;
        }
    }
    return result;
}

bool sameValues(const QList<float> &a, const QList<float> &b)
{
    // The four-iterator form makes lists of different lengths unequal instead of reading past the
    // shorter one.
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}

} // namespace

// Leaves out barOpacity, pillText, pickerEnabled and pickerOpacity because they follow from
// `active` and `disabled`, which it does hold. A change in any of them therefore still changes the
// Face.
struct EffectSlotView::Face
{
    bool exists;
    bool active;
    QString displayName;
    QString categoryLabel;
    QColor categoryColor;
    bool disabled;
    bool missing;
    QColor pillTextColor;
    QColor pillFillColor;
    QColor pillBorderColor;
    QColor dotColor;
    QColor dotGlowColor;
    bool pulsing;
    bool popover;
    QStringList effectNames;
    int effectIndex;
    friend bool operator==(const Face &, const Face &) = default;
};

EffectSlotView::EffectSlotView(QObject *parent)
    : ViewModel(parent)
    , m_parameters(std::make_unique<EffectParameterList>())
{
}

EffectSlotView::~EffectSlotView() = default;

EffectCategory EffectSlotView::positionCategory(int slotIndex)
{
    const auto all = EffectCategory::allCases();
    // Any index outside the category list, negative ones included, falls back to the noise gate.
    if (slotIndex >= 0 && slotIndex < int(all.size()))
        return all[std::size_t(slotIndex)];
    return EffectCategory::NoiseGate;
}

QString EffectSlotView::displayName(const QString &dspId)
{
    // The catalogue name wins even for an id that starts with the prefix.
    if (const EffectInfo *info = EffectInfo::lookup(dspId))
        return info->name;
    if (isMissingEffect(dspId)) {
        QString word = dspId;
        // remove() drops every occurrence of the prefix, so "_missing.fuzz box" gives "Unknown
        // Fuzz Box".
        word.remove(missingPrefix);
        return tr("Unknown %1").arg(capitalizedWords(word));
    }
    return dspId;
}

bool EffectSlotView::isMissingEffect(const QString &dspId)
{
    return dspId.startsWith(missingPrefix);
}

double EffectSlotView::sliderMaximum(const QString &dspId, int index)
{
    // Only parameter 6 of the two six-band equalisers reaches 1.2; every other slider ends at 1.0.
    const bool sixBandLevel
        = index == 6 && (dspId == QLatin1String("GuitarEQ6") || dspId == QLatin1String("BassEQ6"));
    return sixBandLevel ? 1.2 : 1.0;
}

void EffectSlotView::setSlotIndex(int index)
{
    if (index == m_slotIndex)
        return;
    m_slotIndex = index;
    emit slotIndexChanged();
    // Before the view has started, appear() does the first read; after that, a new index rereads
    // the slot at once.
    if (isStarted())
        readSlot();
}

void EffectSlotView::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    emit expandedChanged();
    // Expanding takes the last read values into the sliders, except a slider being dragged.
    if (expanded && m_slot)
        syncSliderValues(m_slot->dspId, m_slot->params);
    refresh();
}

void EffectSlotView::setHoveringDisabledPill(bool hovering)
{
    if (hovering == m_hoveringDisabledPill)
        return;
    m_hoveringDisabledPill = hovering;
    emit hoveringDisabledPillChanged();
    refresh();
}

QString EffectSlotView::categoryLabel() const
{
    const QString raw = positionCategory(m_slotIndex).rawValue();
    // Only the first character is raised: a raw value "DELAY" gives "Delay".
    return raw.left(1).toUpper() + raw.mid(1).toLower();
}

QColor EffectSlotView::categoryColor() const
{
    return environment()->theme().effectCategoryColor(positionCategory(m_slotIndex).slotIndex());
}

bool EffectSlotView::isDisabledBySettings() const
{
    return environment()->settings().disableNoiseGate()
        && positionCategory(m_slotIndex) == EffectCategory::NoiseGate;
}

QString EffectSlotView::pillText() const
{
    return isActive() ? pillOnText() : pillOffText();
}

QColor EffectSlotView::pillTextColor() const
{
    const Theme &theme = environment()->theme();
    // A noise gate that is on but disabled by settings gets the secondary text colour, while
    // dotColor still uses the active colour.
    return isActive() && !isDisabledBySettings() ? theme.slotActive() : theme.secondary();
}

QColor EffectSlotView::pillFillColor() const
{
    const Theme &theme = environment()->theme();
    if (isActive() && !isDisabledBySettings())
        return Theme::faded(theme.slotActive(), theme.isDark() ? 0.32 : 0.16);
    return theme.isDark() ? Theme::faded(Qt::white, 0.16) : Theme::faded(theme.secondary(), 0.18);
}

QColor EffectSlotView::pillBorderColor() const
{
    const Theme &theme = environment()->theme();
    if (isActive() && !isDisabledBySettings())
        return Theme::faded(theme.slotActive(), 0.3);
    return theme.overlay(0.10, 0.08);
}

QColor EffectSlotView::dotColor() const
{
    const Theme &theme = environment()->theme();
    return isActive() ? theme.slotActive() : Theme::faded(theme.statusOff(), 0.5);
}

QColor EffectSlotView::dotGlowColor() const
{
    // An inactive dot has no glow at all.
    if (!isActive())
        return Qt::transparent;
    return Theme::faded(environment()->theme().slotActive(), 0.6);
}

QList<EffectInfo> EffectSlotView::pickerEffects() const
{
    return EffectInfo::effects(positionCategory(m_slotIndex));
}

QStringList EffectSlotView::effectNames() const
{
    QStringList names;
    for (const EffectInfo &info : pickerEffects())
        names.append(info.name);
    return names;
}

int EffectSlotView::effectIndex() const
{
    // Gives -1 without a slot, or when the slot holds an effect outside this position's category,
    // such as a missing one.
    if (!m_slot)
        return -1;
    const QList<EffectInfo> effects = pickerEffects();
    for (qsizetype row = 0; row < effects.size(); ++row) {
        if (effects[row].dspId == m_slot->dspId)
            return int(row);
    }
    return -1;
}

void EffectSlotView::toggle()
{
    // Without a slot nothing is sent.
    if (m_slot)
        toggleEffectSlot(*m_slot, environment()->ble());
}

void EffectSlotView::requestToggleExpanded()
{
    emit expandToggleRequested();
}

void EffectSlotView::chooseEffect(int row)
{
    const QList<EffectInfo> effects = pickerEffects();
    // Rows outside the picker list are ignored.
    if (row >= 0 && row < effects.size())
        replaceEffect(effects[row].dspId);
}

void EffectSlotView::replaceEffect(const QString &dspId)
{
    // Nothing is sent without a slot or for the effect already in it.
    if (!m_slot || dspId == m_slot->dspId)
        return;
    const EffectInfo *info = EffectInfo::lookup(dspId);
    // Sends one 0.5 per catalogue parameter; an id the catalogue does not know gets an empty list.
    // The old effect is addressed by its canonical id.
    const QList<float> values(info ? info->params.size() : 0, 0.5f);
    environment()->ble().replaceEffect(m_slot->canonicalDspId(), dspId, values);
}

void EffectSlotView::sendParameter(int index, double value)
{
    if (m_slot)
        environment()->ble().setParameter(m_slot->canonicalDspId(), index, float(value));
}

void EffectSlotView::beginSliderDrag(int index)
{
    // Marks the dragged parameter so that syncSliderValues skips it while the model echoes the
    // values being sent.
    m_activeDragParam = index;
}

void EffectSlotView::moveSlider(int index, double value)
{
    if (!m_slot)
        return;
    // The shown value is stored as given. For a delay on/off parameter, a shown 0.3 goes out as
    // 0.7.
    m_sliderValues.insert(index, value);
    const bool inverted = EffectInfo::isDelayToggleParameter(m_slot->dspId, index);
    sendParameter(index, inverted ? 1.0 - value : value);
    refresh();
}

void EffectSlotView::endSliderDrag(int index)
{
    // The mark is cleared first, so later syncs cover this parameter again.
    m_activeDragParam.reset();
    // Show what the model holds now, not the last value the pointer gave.
    const std::optional<EffectSlot> live = environment()->ble().ampToneModel()->slotAt(m_slotIndex);
    // Without a slot, or for an index beyond its values, the shown value stays as dragged, but the
    // card still refreshes.
    if (live && index >= 0 && index < live->params.size()) {
        const double value = live->params[index];
        m_sliderValues.insert(
            index, EffectInfo::isDelayToggleParameter(live->dspId, index) ? 1.0 - value : value);
    }
    refresh();
}

void EffectSlotView::flipSwitch(int index, bool on)
{
    // Sent as given, with no inversion; switch rows read the raw value.
    sendParameter(index, on ? 1.0 : 0.0);
}

void EffectSlotView::syncSliderValues(const QString &dspId, const QList<float> &params)
{
    for (int index = 0; index < params.size(); ++index) {
        // Compares the optional with the index; this is false whenever no drag is running.
        if (m_activeDragParam == index)
            continue;
        const double value = params[index];
        m_sliderValues.insert(index, EffectInfo::isDelayToggleParameter(dspId, index) ? 1.0 - value : value);
    }
}

void EffectSlotView::appear()
{
    ViewEnvironment *env = environment();
    // The three connections make model, setting and theme changes reread the slot or refresh the
    // card.
    connect(env->ble().ampToneModel(), &AmpToneModel::effectSlotsChanged, this, &EffectSlotView::readSlot);
    connect(&env->settings(), &ObservableSettings::disableNoiseGateChanged, this, &EffectSlotView::refresh);
    connect(&env->theme(), &Theme::changed, this, &EffectSlotView::refresh);
    m_slot = env->ble().ampToneModel()->slotAt(m_slotIndex);
    if (m_slot)
        syncSliderValues(m_slot->dspId, m_slot->params);
    refresh();
}

void EffectSlotView::readSlot()
{
    const std::optional<EffectSlot> live = environment()->ble().ampToneModel()->slotAt(m_slotIndex);
    // True only when a live slot exists and its values or effect differ. A slot that vanished, or
    // a change of on/off alone, leaves the shown slider values as they were.
    const bool paramsChanged
        = live && (!m_slot || !sameValues(m_slot->params, live->params) || m_slot->dspId != live->dspId);
    m_slot = live;
    // `live` holds a slot whenever paramsChanged is true.
    if (paramsChanged)
        syncSliderValues(live->dspId, live->params);
    refresh();
}

double EffectSlotView::displayedValue(int index) const
{
    // A stored shown value wins. Otherwise the raw value is used, inverted for delay on/off
    // parameters; an index past the values gives 0, or 1 when inverted.
    const auto shown = m_sliderValues.constFind(index);
    if (shown != m_sliderValues.constEnd())
        return *shown;
    const double value = index < m_slot->params.size() ? double(m_slot->params[index]) : 0.0;
    return EffectInfo::isDelayToggleParameter(m_slot->dspId, index) ? 1.0 - value : value;
}

QList<EffectParameterList::Row> EffectSlotView::parameterRows() const
{
    QList<EffectParameterList::Row> rows;
    // A missing effect, or no slot, gives no rows.
    if (!m_slot || isMissingEffect())
        return rows;
    const EffectInfo *info = EffectInfo::lookup(m_slot->dspId);
    const QStringList names = info ? info->params : QStringList();
    // Catalogue names cap the count at the number of values: 6 names and 8 values give 6 rows.
    // With no names, each value gets a row named "Parameter N".
    const qsizetype count
        = names.isEmpty() ? m_slot->params.size() : std::min(names.size(), m_slot->params.size());
    const bool enabled = areControlsEnabled();
    for (int index = 0; index < count; ++index) {
        EffectParameterList::Row row;
        row.name = index < names.size() ? names[index] : tr("Parameter %1").arg(index + 1);
        row.enabled = enabled;
        if (const auto labels = EffectInfo::switchLabels(m_slot->dspId, index)) {
            row.isSwitch = true;
            // The position comes from the raw value with 0.5 as the threshold; the first label is
            // off and the second is on.
            row.switchOn = m_slot->params[index] >= 0.5f;
            row.switchLabel = row.switchOn ? labels->second : labels->first;
        } else {
            row.value = displayedValue(index);
            row.maximum = sliderMaximum(m_slot->dspId, index);
            // A value of 0.8 gives "80%", and 1.2 gives "120%".
            row.valueText = QString::asprintf("%.0f%%", row.value * 100);
        }
        rows.append(row);
    }
    return rows;
}

EffectSlotView::Face EffectSlotView::face() const
{
    // The values must follow Face's field order, since this is aggregate initialisation.
    return { exists(), isActive(), displayName(), categoryLabel(), categoryColor(), isDisabledBySettings(),
        isMissingEffect(), pillTextColor(), pillFillColor(), pillBorderColor(), dotColor(), dotGlowColor(),
        isPulsing(), showsDisabledPopover(), effectNames(), effectIndex() };
}

void EffectSlotView::refresh()
{
    // The rows are set before the Face check, because their own changes are signalled by the list
    // row by row and not by `changed`.
    m_parameters->setRows(parameterRows());
    Face now = face();
    // The first refresh always emits, since there is no Face yet.
    if (m_face && *m_face == now)
        return;
    m_face = std::make_unique<Face>(std::move(now));
    emit changed();
}
