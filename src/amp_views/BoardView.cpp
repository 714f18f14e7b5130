// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "BoardView.h"

#include "AmpViewsLogging.h"
#include "Beeper.h"
#include "BoardActions.h"
#include "Clock.h"
#include "DisplayText.h"
#include "EffectInfo.h"
#include "EffectSlotView.h"
#include "KeyNavigation.h"
#include "ObservableSettings.h"
#include "TextTrim.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"
#include "ZozavBLEManager.h"
#include "ZozavSingleShotScheduler.h"

#include <QKeySequence>
#include <QUuid>

namespace {

// The default chain of a new tone besides its amp, in slot order.
struct DefaultEffect
{
    const char *dspId; // null: the chosen amp
    bool active;
};

// createNewTone takes one effect per entry in this order, so a new tone has as many slots as this
// table has entries.
constexpr DefaultEffect defaultChain[] = {
    { "bias.noisegate", false },
    { "LA2AComp", false },
    { "Booster", false },
    { nullptr, true },
    { "Tremolo", false },
    { "DelayMono", false },
    { "bias.reverb", false },
};

// A fresh identifier on each call, so each saved or created payload gets its own, even when it
// updates an existing stored tone.
QString newPayloadId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace

// The header values derived from the manager, kept so refresh emits `changed` only when one of
// them differs; it stays null until appear runs.
struct BoardView::Face
{
    bool busy;
    QString ampIcon;
    QString headerTitle;
    bool canSaveOrUndo;
    qreal hintOpacity;
    int slotCount;
    friend bool operator==(const Face &, const Face &) = default;
};

BoardView::BoardView(QObject *parent)
    : ViewModel(parent)
    , m_userTones(std::make_unique<UserToneListModel>())
    , m_chainPills(std::make_unique<ChainSlotList>())
    , m_toneMenu(std::make_unique<ToneMenuList>())
{
}

BoardView::~BoardView() = default;

ZozavTonePayload::Effect BoardView::makeDefaultEffect(int slot, const QString &ampDspId)
{
    ZozavTonePayload::Effect effect;
    // An index outside the table falls back to entry 0: makeDefaultEffect(9, x) gives an inactive
    // bias.noisegate, not the amp x.
    const bool known = slot >= 0 && slot < int(std::size(defaultChain));
    const DefaultEffect &chosen = defaultChain[known ? slot : 0];
    effect.dspId = chosen.dspId ? QString::fromLatin1(chosen.dspId) : ampDspId;
    effect.active = chosen.active;
    // An effect the catalogue does not know gets three values.
    const EffectInfo *info = EffectInfo::lookup(effect.dspId);
    // Every parameter starts at 0.5 keyed by its index; an id the catalogue lacks gets {0, 0.5},
    // {1, 0.5}, {2, 0.5}.
    const int count = info ? int(info->params.size()) : 3;
    for (int i = 0; i < count; ++i)
        effect.params.append({ i, 0.5f });
    return effect;
}

QString BoardView::saveShortcutText()
{
    return QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText);
}

void BoardView::setRecentTones(RecentTones *recents)
{
    // The old list's connection is cut before the new one is made, so a replaced list no longer
    // rebuilds the menu; the rebuild below runs either way, leaving Recent empty when recents is
    // null.
    if (recents == m_recentTones)
        return;
    disconnect(m_recentsConnection);
    m_recentTones = recents;
    if (recents)
        m_recentsConnection = connect(recents, &RecentTones::itemsChanged, this, &BoardView::refreshMenu);
    emit recentTonesChanged();
    refreshMenu();
}

void BoardView::setToneName(const QString &name)
{
    if (name == m_toneName)
        return;
    m_toneName = name;
    emit namingChanged();
}

void BoardView::setShowAmpPicker(bool show)
{
    if (show == m_showAmpPicker)
        return;
    m_showAmpPicker = show;
    emit sheetsChanged();
}

void BoardView::setShowToneManager(bool show)
{
    if (show == m_showToneManager)
        return;
    m_showToneManager = show;
    emit sheetsChanged();
}

bool BoardView::isTransferBusy() const
{
    // Until the amp's chain with the sent tone is back, the chain shown is
    // the one from before: it stays dimmed, not at full strength.
    return environment()->ble().isToneSendUnderWay();
}

QString BoardView::ampIcon() const
{
    if (const auto info = environment()->ble().ampToneModel()->ampInfo())
        return info->icon;
    return AmpGainCategory::unknownSystemImage();
}

QString BoardView::headerTitle() const
{
    const QString name = environment()->ble().ampToneModel()->toneName();
    return name.isEmpty() ? tr("No Tone") : DisplayText::isolated(name);
}

bool BoardView::canSaveOrUndo() const
{
    // Save and undo are off during a send, because the chain shown is still the one from before
    // it.
    return environment()->ble().ampToneModel()->hasUnsavedChanges() && !isTransferBusy();
}

qreal BoardView::hintOpacity() const
{
    // While a new tone is being named the hint shows fully even with nothing unsaved.
    return canSaveOrUndo() || m_isCreatingTone ? 1.0 : 0.0;
}

int BoardView::slotCount() const
{
    return int(environment()->ble().ampToneModel()->effectSlots().size());
}

QString BoardView::hintText() const
{
    return tr("Press %1 to save your changes").arg(saveShortcutText());
}

QString BoardView::saveToneToolTip() const
{
    return tr("Save Tone (%1)").arg(saveShortcutText());
}

QString BoardView::saveNameToolTip() const
{
    return tr("Save (%1)").arg(saveShortcutText());
}

QString BoardView::defaultSaveName() const
{
    // A blank display name, or exactly "No tone", becomes "Saved Tone"; any other name is kept,
    // trimmed.
    const QString name = environment()->ble().ampDisplayState().name.trimmed();
    if (name.isEmpty() || name == QLatin1String("No tone"))
        return tr("Saved Tone");
    return name;
}

QString BoardView::ampDspIdForSave() const
{
    // The first slot the catalogue files as an amp wins; slots it does not know are skipped, and a
    // chain without an amp falls back to the amp chosen for a new tone, which is empty outside
    // naming.
    for (const AmpToneModel::EffectSlot &slot : environment()->ble().ampToneModel()->effectSlots()) {
        const EffectInfo *info = EffectInfo::lookup(slot.dspId);
        if (info && info->category == EffectCategory(EffectCategory::Amp))
            return EffectInfo::canonicalDspId(slot.dspId, slot.wireDspId);
    }
    return m_creationAmpDspId;
}

std::optional<UserTone> BoardView::matchingUserTone() const
{
    const std::optional<ToneReference> &current = environment()->ble().currentTone();
    // Only a current tone carrying a user tone id can match, and it is found through the list
    // model's rows, not the store.
    if (!current || !current->userToneId)
        return std::nullopt;
    return m_userTones->tone(m_userTones->rowOf(*current->userToneId));
}

bool BoardView::writeToStore(const UserTone &tone, bool insert)
{
    UserToneStore &store = environment()->userToneStore();
    // Insert for a new record, update for an existing one; a failure is reported through
    // refuseSave and leaves the model untouched.
    const Result<void> written = insert ? store.insert(tone) : store.update(tone);
    if (!written)
        refuseSave(written.error());
    return bool(written);
}

void BoardView::refuseSave(const QString &reason)
{
    qCWarning(lcAmpViews).noquote() << "the tone was not saved:" << reason;
    // The edits stay unsaved, so Save can be tried again.
    setErrorText(tr("Your changes were not saved. %1").arg(reason));
}

void BoardView::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void BoardView::saveTone()
{
    ZozavBLEManager &ble = environment()->ble();
    AmpToneModel &model = *ble.ampToneModel();
    // With no edits there is nothing to save, and during a send the shown chain may not be what
    // the amp will hold.
    if (!model.hasUnsavedChanges() || isTransferBusy())
        return;
    // An earlier refusal is cleared before the new attempt.
    setErrorText(QString());
    const QString name = defaultSaveName();
    const ZozavTonePayload payload = AmpToneModel::makePayload(model.effectSlots(), name, newPayloadId());
    const QString ampDspId = ampDspIdForSave();

    // Everything is checked before anything is written: a save that cannot
    // be stored leaves the edits unsaved and the current tone as it was.
    UserTone record;
    bool insert = false;
    // A stored current tone is rewritten in place: its id and other fields stay, while name,
    // payload, amp, category and time change; the category is left as it was when the amp id maps
    // to none.
    if (const std::optional<UserTone> existing = matchingUserTone()) {
        record = *existing;
        record.name = name;
        // An encoding failure stops before any write, so the store, baseline and current tone are
        // untouched.
        if (const Result<void> encoded = record.setPayload(payload); !encoded) {
            refuseSave(encoded.error());
            return;
        }
        record.ampDspId = ampDspId;
        if (const auto category = AmpGainCategory::categoryForAmpId(ampDspId))
            record.ampCategory = category->rawValue();
        record.updatedAt = environment()->clock().currentDateTime();
    } else {
        Result<UserTone> created = UserTone::create(name, payload, ampDspId, environment()->clock());
        if (!created) {
            refuseSave(created.error());
            return;
        }
        record = std::move(created).value();
        insert = true;
    }
    // The refusal has already been shown; the edits stay unsaved.
    if (!writeToStore(record, insert))
        return;

    // Only after a successful write does the baseline move to the saved chain (clearing
    // hasUnsavedChanges), the current tone become the stored one, and Recent record it when a list
    // is set.
    const ToneReference reference = ToneReference::fromUserTone(record, payload);
    model.commitBaseline(name);
    ble.setCurrentTone(reference);
    if (m_recentTones)
        m_recentTones->record(reference);
}

void BoardView::undoToneChanges()
{
    ::undoToneChanges(environment()->ble());
}

void BoardView::createNewTone(const QString &ampDspId)
{
    ZozavBLEManager &ble = environment()->ble();
    // The chain on the amp before the new tone, for cancelNewTone to send back; it may be empty.
    m_previousAmpSnapshot = ble.ampToneModel()->snapshotPayload();
    m_creationAmpDspId = ampDspId;
    ZozavTonePayload payload;
    payload.bpm = 120.0f;
    for (int slot = 0; slot < int(std::size(defaultChain)); ++slot)
        payload.sigpath.append(makeDefaultEffect(slot, ampDspId));
    // The amp gets the name "New Tone" for now; the typed name reaches the model only in
    // saveNewTone.
    payload.meta.name = QStringLiteral("New Tone");
    payload.meta.version = QStringLiteral("0");
    payload.meta.id = newPayloadId();
    // Naming starts with an empty name and the amp slot open; refresh runs before the send so the
    // hint shows at once.
    m_toneName.clear();
    m_isCreatingTone = true;
    emit namingChanged();
    setExpandedSlotIndex(ampSlotIndex);
    refresh();
    // Sent without a reference, so no stored tone becomes current.
    ble.sendTone(payload, std::nullopt);
}

void BoardView::commitNewToneName()
{
    if (isTransferBusy())
        return;
    // A name of only spaces and tabs beeps and shakes the field, and the scheduler puts the offset
    // back to 0 after shakeResetDelay; m_shakeReset exists only once appear has run.
    if (TextTrim::spacesAndTabs(m_toneName).isEmpty()) {
        environment()->beeper().beep();
        setShakeOffset(shakeDistance);
        m_shakeReset->schedule(shakeResetDelay, [this] { setShakeOffset(0); });
        return;
    }
    saveNewTone();
}

void BoardView::saveNewTone()
{
    // Checked again here so that a blank name never reaches the store.
    const QString name = TextTrim::spacesAndTabs(m_toneName);
    if (name.isEmpty())
        return;
    setErrorText(QString());
    ZozavBLEManager &ble = environment()->ble();
    AmpToneModel &model = *ble.ampToneModel();
    // The payload comes from the live chain, so edits made while naming are saved too, not the
    // default chain that was sent.
    const ZozavTonePayload payload = AmpToneModel::makePayload(model.effectSlots(), name, newPayloadId());
    Result<UserTone> created = UserTone::create(name, payload, m_creationAmpDspId, environment()->clock());
    if (!created) {
        refuseSave(created.error());
        return;
    }
    // A refused write keeps naming on, with the typed name and the tone
    // from before, so the user can try again or discard.
    if (!writeToStore(*created, true))
        return;
    // Nothing is sent: the amp keeps its chain, while the model's baseline and name and the
    // current tone take the new name.
    model.commitBaseline(name);
    model.setToneName(name);
    ble.setCurrentTone(ToneReference::fromUserTone(*created, payload));
    endNaming();
}

void BoardView::cancelNewTone()
{
    if (!m_isCreatingTone)
        return;
    // The snapshot is copied out, since endNaming clears the member afterwards.
    const std::optional<ZozavTonePayload> previous = m_previousAmpSnapshot;
    // Naming is switched off before the earlier chain goes out, so the view no longer counts as
    // creating during that send.
    m_isCreatingTone = false;
    emit namingChanged();
    // Without a snapshot nothing is sent and the new chain stays on the amp.
    if (previous)
        environment()->ble().sendTone(*previous, std::nullopt);
    endNaming();
}

void BoardView::endNaming()
{
    m_isCreatingTone = false;
    m_previousAmpSnapshot.reset();
    m_toneName.clear();
    m_creationAmpDspId.clear();
    emit namingChanged();
    // refresh recomputes the face, so the hint fades once nothing is unsaved.
    refresh();
}

void BoardView::loadStoredTone(const UserTone &tone)
{
    setErrorText(QString());
    const std::optional<ZozavTonePayload> payload = tone.payload();
    // A stored tone whose payload does not decode is reported in the log and in the view, and
    // nothing is sent.
    if (!payload) {
        qCWarning(lcAmpViews).noquote()
            << QStringLiteral("The saved tone \"%1\" (%2) does not read as a tone; not sent")
                   .arg(tone.name, tone.id.toString(QUuid::WithoutBraces));
        setErrorText(tr("The saved tone \u201c%1\u201d does not read as a tone and was not sent.")
                         .arg(DisplayText::isolated(tone.name)));
        return;
    }
    // The reference goes with the send so the stored tone becomes the current one.
    environment()->ble().sendTone(*payload, ToneReference::fromUserTone(tone, *payload));
}

void BoardView::saveShortcut()
{
    // One shortcut serves both: while naming it commits the name, otherwise it saves the edits.
    if (m_isCreatingTone)
        commitNewToneName();
    else
        saveTone();
}

void BoardView::chooseMenuEntry(int row)
{
    const std::optional<ToneMenuList::Entry> entry = m_toneMenu->entry(row);
    if (!entry)
        return;
    switch (entry->kind) {
    case ToneMenuList::Kind::StoredTone:
        // Looked up again by id, so a tone removed since the menu was built loads only if tone()
        // still returns one for that row.
        if (const auto tone = m_userTones->tone(m_userTones->rowOf(entry->userToneId.value_or(QUuid()))))
            loadStoredTone(*tone);
        break;
    case ToneMenuList::Kind::ManageTones:
        setShowToneManager(true);
        break;
    case ToneMenuList::Kind::RecentTone:
        if (entry->reference)
            sendToneReferenceToAmp(environment()->ble(), *entry->reference);
        break;
    // Section titles, separators and empty notes do nothing when chosen.
    default:
        break;
    }
}

bool BoardView::handleToneMenuKey(int key)
{
    // Movement keys go to the menu's cursor first; an activating key then chooses the entry under
    // it and asks to close, while with no cursor (-1) the key is left to others.
    if (m_toneMenu->moveCursor(key))
        return true;
    if (!KeyNavigation::activates(key) || m_toneMenu->cursor() < 0)
        return false;
    chooseMenuEntry(m_toneMenu->cursor());
    emit toneMenuCloseRequested();
    return true;
}

void BoardView::toggleSlot(int index)
{
    // Choosing the open slot again closes it (-1); any other index opens that one instead.
    setExpandedSlotIndex(m_expandedSlotIndex == index ? -1 : index);
}

void BoardView::setSlotExpanded(int index, bool expanded)
{
    setExpandedSlotIndex(expanded ? index : -1);
}

void BoardView::setExpandedSlotIndex(int index)
{
    if (index == m_expandedSlotIndex)
        return;
    // -1 means no slot is open; the pills are rebuilt to mark the selection, and the scroll
    // request goes out only for an opened slot.
    m_expandedSlotIndex = index;
    emit expandedSlotIndexChanged();
    refreshPills();
    if (index >= 0)
        emit scrollToSlotRequested(index);
}

void BoardView::setShakeOffset(qreal offset)
{
    if (offset == m_shakeOffset)
        return;
    m_shakeOffset = offset;
    emit shakeChanged();
}

void BoardView::appear()
{
    ViewEnvironment &env = *environment();
    // Made here because its clock comes from the environment, which appear is the first to use.
    m_shakeReset = std::make_unique<ZozavSingleShotScheduler>(env.clock());
    ZozavBLEManager &ble = env.ble();
    AmpToneModel *model = ble.ampToneModel();
    connect(&ble, &ZozavBLEManager::stateChanged, this, &BoardView::refresh);
    connect(&ble, &ZozavBLEManager::toneSendUnderWayChanged, this, &BoardView::refresh);
    connect(model, &AmpToneModel::effectSlotsChanged, this, &BoardView::refresh);
    connect(model, &AmpToneModel::toneNameChanged, this, &BoardView::refresh);
    connect(model, &AmpToneModel::hasUnsavedChangesChanged, this, &BoardView::refresh);
    connect(&env.settings(), &ObservableSettings::disableNoiseGateChanged, this, &BoardView::refreshPills);
    connect(&env.theme(), &Theme::changed, this, &BoardView::refreshPills);
    connect(m_userTones.get(), &UserToneListModel::countChanged, this, &BoardView::refreshMenu);
    connect(m_userTones.get(), &QAbstractItemModel::dataChanged, this, &BoardView::refreshMenu);
    connect(m_userTones.get(), &QAbstractItemModel::rowsMoved, this, &BoardView::refreshMenu);
    m_userTones->setStore(&env.userToneStore());
    // The face is stored before the first `changed`, so later refresh calls compare against it.
    m_face = std::make_unique<Face>(face());
    emit changed();
    refreshPills();
    refreshMenu();
}

BoardView::Face BoardView::face() const
{
    return { isTransferBusy(), ampIcon(), headerTitle(), canSaveOrUndo(), hintOpacity(), slotCount() };
}

void BoardView::refresh()
{
    // Before appear there is no face, so changes from the manager are ignored.
    if (!m_face)
        return;
    Face now = face();
    // The defaulted == compares all six fields, so `changed` fires only when one of them moved.
    if (!(now == *m_face)) {
        *m_face = std::move(now);
        emit changed();
    }
    // The pills are rebuilt even when the face is equal, since a slot can change without altering
    // any header value.
    refreshPills();
}

void BoardView::refreshPills()
{
    // Before the view has started there is no environment to read the theme and chain from.
    if (!isStarted())
        return;
    const ViewEnvironment &env = *environment();
    const Theme &theme = env.theme();
    const QList<AmpToneModel::EffectSlot> &chain = env.ble().ampToneModel()->effectSlots();
    QList<ChainSlotList::Row> pills;
    for (int position = 0; position < chain.size(); ++position) {
        const EffectCategory category = EffectSlotView::positionCategory(position);
        // The noise gate pill shows off while the setting disables the gate, even when the slot
        // itself is active.
        const bool gateOff = category == EffectCategory::NoiseGate && env.settings().disableNoiseGate();
        const bool on = chain.at(position).active && !gateOff;
        const bool selected = position == m_expandedSlotIndex;
        const QColor categoryColor = theme.effectCategoryColor(category.slotIndex());
        ChainSlotList::Row pill;
        pill.position = position;
        pill.slot = chain.at(position);
        const QString raw = category.rawValue();
        // Only the first letter is upper-case: a raw value "reverb" or "REVERB" gives "Reverb".
        pill.label = raw.left(1).toUpper() + raw.mid(1).toLower();
        pill.on = on;
        pill.selected = selected;
        pill.dotColor = on ? theme.statusOn() : theme.statusOff();
        // A selected pill takes its category colour, stronger on a dark theme; the others take an
        // overlay, faded further when off.
        pill.fillColor = selected ? Theme::faded(categoryColor, theme.isDark() ? 0.32 : 0.16)
                                  : Theme::faded(theme.overlay(0.1, 0.08), on ? 1.0 : 0.65);
        pill.borderColor = selected ? categoryColor : QColor(Qt::transparent);
        pill.textColor = on ? theme.primary() : Theme::faded(theme.secondary(), 0.5);
        pill.last = position == chain.size() - 1;
        pills.append(pill);
    }
    m_chainPills->setRows(pills);
}

void BoardView::refreshMenu()
{
    using Entry = ToneMenuList::Entry;
    using Kind = ToneMenuList::Kind;
    QList<Entry> entries;
    const QList<UserTone> &saved = m_userTones->tones();
    // The stored section, its Manage entry and the separator appear only with at least one saved
    // tone; Recent is always shown, with a note when it is empty.
    if (!saved.isEmpty()) {
        entries.append(
            { QStringLiteral("stored"), Kind::SectionTitle, tr("Stored on this computer"), {}, {}, {} });
        for (const UserTone &tone : saved) {
            entries.append(
                { QStringLiteral("stored-") + tone.id.toString(QUuid::WithoutBraces), Kind::StoredTone,
                    DisplayText::isolated(tone.name), tone.gainCategory().systemImage(), tone.id, {} });
        }
        entries.append({ QStringLiteral("manage"), Kind::ManageTones, tr("Manage Tones..."),
            QStringLiteral("slider.horizontal.3"), {}, {} });
        entries.append({ QStringLiteral("separator"), Kind::Separator, {}, {}, {}, {} });
    }
    entries.append({ QStringLiteral("recent"), Kind::SectionTitle, tr("Recent"), {}, {}, {} });
    const QList<ToneReference> recents = m_recentTones ? m_recentTones->items() : QList<ToneReference>();
    if (recents.isEmpty())
        entries.append({ QStringLiteral("no-recent"), Kind::EmptyNote, tr("No recent tones"), {}, {}, {} });
    // At most recentMenuLength recents are listed; mid on a shorter list returns all of it.
    for (const ToneReference &reference : recents.mid(0, recentMenuLength)) {
        // A picture given as a URL has no gain category to take a symbol from, so it shows the
        // unknown one.
        const QString symbol = reference.image.isUrl() ? AmpGainCategory::unknownSystemImage()
                                                       : reference.image.gainCategory().systemImage();
        entries.append({ QStringLiteral("recent-") + reference.id, Kind::RecentTone,
            DisplayText::isolated(reference.name), symbol, {}, reference });
    }
    // The "stored-" and "recent-" prefixes keep entry ids distinct between the two sections.
    m_toneMenu->setEntries(entries);
}
