// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ChainSlotList.h"
#include "RecentTones.h"
#include "ToneMenuList.h"
#include "UserToneListModel.h"
#include "ViewModel.h"
#include "ZozavTonePayload.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class ZozavSingleShotScheduler;

// The amp board: a live mirror of the tone the amp holds.  A header with the
// tone menu (saved and recent tones), "New Tone", Save and Undo, or, while a
// new tone is named, the naming row; the chain row of pills; one slot card
// per slot, at most one expanded; and the hint to save unsaved edits.  It
// presents the amp picker for a new tone and the saved-tones manager.
//
// Every change of the tone goes through the Bluetooth manager.  A save
// writes the saved-tone store; it is checked before anything changes, so a
// save that cannot be written leaves the record, the baseline, the current
// tone and the recent list as they were, and the edits stay unsaved.
//
// While a tone is being sent (until its preset acknowledgement and read-back
// have come, and the amp's chain with it is shown) the board is busy: the
// tone menu says "Sending…", Save and Undo are off and the chain and the
// cards are dimmed and take no clicks.
class BoardView : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(BoardModel)
    Q_PROPERTY(RecentTones *recentTones READ recentTones WRITE setRecentTones NOTIFY recentTonesChanged)
    Q_PROPERTY(bool isCreatingTone READ isCreatingTone NOTIFY namingChanged)
    // The naming field's text.
    Q_PROPERTY(QString toneName READ toneName WRITE setToneName NOTIFY namingChanged)
    Q_PROPERTY(QString creationAmpDspId READ creationAmpDspId NOTIFY namingChanged)
    // The naming field's sideways shake, and how lively its spring is.
    Q_PROPERTY(qreal shakeOffset READ shakeOffset NOTIFY shakeChanged)
    Q_PROPERTY(qreal shakeDamping READ shakeDamping NOTIFY shakeChanged)
    Q_PROPERTY(int expandedSlotIndex READ expandedSlotIndex NOTIFY expandedSlotIndexChanged)
    Q_PROPERTY(bool showAmpPicker READ showAmpPicker WRITE setShowAmpPicker NOTIFY sheetsChanged)
    Q_PROPERTY(bool showToneManager READ showToneManager WRITE setShowToneManager NOTIFY sheetsChanged)
    // The Save shortcut acts on the board, not through an open sheet.
    Q_PROPERTY(bool saveShortcutEnabled READ saveShortcutEnabled NOTIFY sheetsChanged)
    Q_PROPERTY(bool isTransferBusy READ isTransferBusy NOTIFY changed)
    Q_PROPERTY(QString ampIcon READ ampIcon NOTIFY changed)
    // The live tone's name, "No Tone" without one.
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY changed)
    Q_PROPERTY(bool canSaveOrUndo READ canSaveOrUndo NOTIFY changed)
    Q_PROPERTY(qreal saveUndoOpacity READ saveUndoOpacity NOTIFY changed)
    Q_PROPERTY(qreal hintOpacity READ hintOpacity NOTIFY changed)
    Q_PROPERTY(qreal lowerAreaOpacity READ lowerAreaOpacity NOTIFY changed)
    Q_PROPERTY(bool lowerAreaEnabled READ lowerAreaEnabled NOTIFY changed)
    Q_PROPERTY(int slotCount READ slotCount NOTIFY changed)
    Q_PROPERTY(QString hintText READ hintText CONSTANT)
    Q_PROPERTY(QString saveToneToolTip READ saveToneToolTip CONSTANT)
    Q_PROPERTY(QString saveNameToolTip READ saveNameToolTip CONSTANT)
    Q_PROPERTY(ChainSlotList *chainPills READ chainPills CONSTANT)
    Q_PROPERTY(ToneMenuList *toneMenu READ toneMenu CONSTANT)
    // Every saved tone, most recently updated first (the manager lists it).
    Q_PROPERTY(UserToneListModel *userTones READ userTones CONSTANT)
    // Why the last save or the last saved tone chosen from the menu did not
    // go through; empty once the next one starts.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY errorTextChanged)

public:
    // The shake's reset, on the environment's clock.
    static constexpr double shakeResetDelay = 0.15;
    static constexpr qreal shakeDistance = 10;
    // The amp's position in the chain: its card opens for a new tone.
    static constexpr int ampSlotIndex = 3;
    // How many recent tones the menu offers.
    static constexpr int recentMenuLength = 5;

    explicit BoardView(QObject *parent = nullptr);
    ~BoardView() override;

    // The effect of a new tone's default chain at a slot position.
    static ZozavTonePayload::Effect makeDefaultEffect(int slot, const QString &ampDspId);
    // The platform's text of the Save shortcut ("Ctrl+S").
    static QString saveShortcutText();

    RecentTones *recentTones() const { return m_recentTones; }
    void setRecentTones(RecentTones *recents);

    bool isCreatingTone() const { return m_isCreatingTone; }
    QString toneName() const { return m_toneName; }
    void setToneName(const QString &name);
    QString creationAmpDspId() const { return m_creationAmpDspId; }
    qreal shakeOffset() const { return m_shakeOffset; }
    qreal shakeDamping() const { return m_shakeOffset > 0 ? 0.2 : 0.5; }
    const std::optional<ZozavTonePayload> &previousAmpSnapshot() const { return m_previousAmpSnapshot; }
    // -1 while every card is collapsed.
    int expandedSlotIndex() const { return m_expandedSlotIndex; }
    bool showAmpPicker() const { return m_showAmpPicker; }
    void setShowAmpPicker(bool show);
    bool showToneManager() const { return m_showToneManager; }
    void setShowToneManager(bool show);
    bool saveShortcutEnabled() const { return !m_showAmpPicker && !m_showToneManager; }

    bool isTransferBusy() const;
    QString ampIcon() const;
    QString headerTitle() const;
    bool canSaveOrUndo() const;
    qreal saveUndoOpacity() const { return canSaveOrUndo() ? 1.0 : 0.3; }
    qreal hintOpacity() const;
    qreal lowerAreaOpacity() const { return isTransferBusy() ? 0.4 : 1.0; }
    bool lowerAreaEnabled() const { return !isTransferBusy(); }
    int slotCount() const;
    QString hintText() const;
    QString saveToneToolTip() const;
    QString saveNameToolTip() const;
    ChainSlotList *chainPills() const { return m_chainPills.get(); }
    ToneMenuList *toneMenu() const { return m_toneMenu.get(); }
    UserToneListModel *userTones() const { return m_userTones.get(); }
    QString errorText() const { return m_errorText; }
    bool hasError() const { return !m_errorText.isEmpty(); }
    // The error text's close button.
    Q_INVOKABLE void dismissError() { setErrorText(QString()); }

    // The name a plain save gives: the display name trimmed, "Saved Tone"
    // when that is empty or "No tone".
    QString defaultSaveName() const;
    // The canonical id of the chain's first catalogue amp, else the amp
    // picked for a new tone.
    QString ampDspIdForSave() const;
    // The saved tone the current tone came from, if it is still saved.
    std::optional<UserTone> matchingUserTone() const;

    // Toolbar "Save Tone": writes the amp's tone over the saved tone it came
    // from, or as a new saved tone; the tone then counts as saved and tops
    // Recent.  Nothing while there is nothing unsaved or a send is busy.
    Q_INVOKABLE void saveTone();
    // Toolbar "Undo Changes".
    Q_INVOKABLE void undoToneChanges();
    // The amp picker's choice: sends a default chain around the amp and
    // starts naming it.
    Q_INVOKABLE void createNewTone(const QString &ampDspId);
    // The naming row's "Save" and Return: a blank name beeps and shakes.
    Q_INVOKABLE void commitNewToneName();
    // Saves the new tone under the typed name.
    void saveNewTone();
    // The naming row's "Discard": the tone from before is sent back.
    Q_INVOKABLE void cancelNewTone();
    void loadStoredTone(const UserTone &tone);
    // The one Save shortcut: the naming row's Save while naming, else the
    // toolbar's.
    Q_INVOKABLE void saveShortcut();
    // A row of the tone menu.
    Q_INVOKABLE void chooseMenuEntry(int row);
    // A key while the tone menu is open: Up, Down, Home and End move its
    // cursor; Return, Enter and Space choose the row under it and ask the
    // menu to close (`toneMenuCloseRequested`).  True when it was used.
    Q_INVOKABLE bool handleToneMenuKey(int key);
    // A pill, or a card's header: expands its card, or collapses it when it
    // is the expanded one.
    Q_INVOKABLE void toggleSlot(int index);
    // The cards' expanded binding: true expands this card (collapsing any
    // other), false collapses all.
    Q_INVOKABLE void setSlotExpanded(int index, bool expanded);
    Q_INVOKABLE void openAmpPicker() { setShowAmpPicker(true); }
    Q_INVOKABLE void openToneManager() { setShowToneManager(true); }

signals:
    void recentTonesChanged();
    void namingChanged();
    void shakeChanged();
    void expandedSlotIndexChanged();
    void sheetsChanged();
    void changed();
    void errorTextChanged();
    // The expanded card changed to this one: the list brings its top edge to
    // the top of the view.
    void scrollToSlotRequested(int index);
    void toneMenuCloseRequested();

protected:
    void appear() override;

private:
    struct Face;
    Face face() const;
    void refresh();
    void refreshPills();
    void refreshMenu();
    void setExpandedSlotIndex(int index);
    void setShakeOffset(qreal offset);
    void endNaming();
    // The store's write; false when it was refused, which the error text
    // then says.
    bool writeToStore(const UserTone &tone, bool insert);
    // A save that could not be done: logged and shown.
    void refuseSave(const QString &reason);
    void setErrorText(const QString &text);

    std::unique_ptr<UserToneListModel> m_userTones;
    std::unique_ptr<ChainSlotList> m_chainPills;
    std::unique_ptr<ToneMenuList> m_toneMenu;
    std::unique_ptr<Face> m_face;
    std::unique_ptr<ZozavSingleShotScheduler> m_shakeReset;
    QPointer<RecentTones> m_recentTones;
    QMetaObject::Connection m_recentsConnection;
    bool m_isCreatingTone = false;
    QString m_toneName;
    qreal m_shakeOffset = 0;
    QString m_creationAmpDspId;
    std::optional<ZozavTonePayload> m_previousAmpSnapshot;
    int m_expandedSlotIndex = -1;
    bool m_showAmpPicker = false;
    bool m_showToneManager = false;
    QString m_errorText;
};
