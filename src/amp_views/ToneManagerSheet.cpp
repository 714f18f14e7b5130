// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ToneManagerSheet.h"

#include "AmpViewsLogging.h"
#include "BoardView.h"
#include "Clock.h"
#include "KeyNavigation.h"
#include "TextTrim.h"
#include "UserToneStore.h"
#include "ViewEnvironment.h"

#include <algorithm>

// The rows proxy has no parent; the unique_ptr makes the sheet its only owner.
ToneManagerSheet::ToneManagerSheet(QObject *parent)
    : ViewModel(parent)
    , m_rows(std::make_unique<ToneManagerRows>())
{
}

ToneManagerSheet::~ToneManagerSheet() = default;

void ToneManagerSheet::setTones(UserToneListModel *tones)
{
    if (tones == m_tones)
        return;
    // Every connection from the previous list to this sheet goes, including the store-state
    // lambda.
    if (m_tones)
        disconnect(m_tones, nullptr, this, nullptr);
    m_tones = tones;
    m_rows->setSourceModel(tones);
    if (tones) {
        // Removals, insertions and resets all run listChanged, which drops rename, selection,
        // anchor and cursor for records no longer listed.
        connect(tones, &QAbstractItemModel::rowsRemoved, this, &ToneManagerSheet::listChanged);
        connect(tones, &QAbstractItemModel::rowsInserted, this, &ToneManagerSheet::listChanged);
        connect(tones, &QAbstractItemModel::modelReset, this, &ToneManagerSheet::listChanged);
        connect(tones, &UserToneListModel::storeStateChanged, this, [this] {
            // What was refused before says nothing about the store as it is now.
            setErrorText(QString());
            emit emptyTextChanged();
        });
    }
    emit tonesChanged();
    emit emptyTextChanged();
    // Prunes the sheet's state against the new list and settles isEmpty.
    listChanged();
}

QString ToneManagerSheet::emptyText() const
{
    // A store error wins over loading, and either wins over the plain empty text.
    if (m_tones && !m_tones->error().isEmpty())
        return m_tones->error();
    if (m_tones && m_tones->isLoading())
        return tr("Opening your saved tones\u2026");
    return tr("No saved tones");
}

void ToneManagerSheet::setErrorText(const QString &text)
{
    if (text == m_errorText)
        return;
    m_errorText = text;
    emit errorTextChanged();
}

void ToneManagerSheet::setRenameText(const QString &text)
{
    if (text == m_renameText)
        return;
    m_renameText = text;
    emit renameTextChanged();
}

void ToneManagerSheet::startRename(int row)
{
    // The identity proxy keeps the list's row numbers, so the sheet's row reads the same record in
    // the list model; a row outside the list does nothing.
    const std::optional<UserTone> tone = m_tones ? m_tones->tone(row) : std::nullopt;
    if (!tone)
        return;
    setRenaming(tone->id);
    setRenameText(tone->name);
}

void ToneManagerSheet::commitRename()
{
    const QString name = TextTrim::spacesAndTabs(m_renameText);
    UserToneStore *store = m_tones ? m_tones->store() : nullptr;
    // An earlier error is cleared whether or not this rename writes anything.
    setErrorText(QString());
    // A blank name, no rename in progress or no store writes nothing, but the rename still ends
    // below.
    if (!name.isEmpty() && m_renamingToneId && store) {
        // Read again: the record as it is stored now, not as it was listed.
        if (std::optional<UserTone> record = store->tone(*m_renamingToneId)) {
            const QString stored = record->name;
            record->name = name;
            // The new date comes from the environment's clock.
            record->updatedAt = environment()->clock().currentDateTime();
            if (const Result<void> renamed = store->update(*record); !renamed) {
                // The row goes back to the name it has, and says why.
                qCWarning(lcAmpViews).noquote() << "the tone was not renamed:" << renamed.error();
                setErrorText(tr("\u201c%1\u201d was not renamed. %2").arg(stored, renamed.error()));
            }
        }
    }
    // Ends the rename after a write, a refusal or no write at all.
    setRenaming(std::nullopt);
}

void ToneManagerSheet::cancelRename()
{
    setRenaming(std::nullopt);
}

void ToneManagerSheet::deleteTone(int row)
{
    const QUuid id = m_rows->idAt(row);
    if (!id.isNull())
        removeIds({ id });
}

void ToneManagerSheet::deleteTones(const QList<int> &rows)
{
    // Rows [3, 1, 3] give the ids of rows 1 and 3, in that order; rows outside the list and
    // repeats are dropped.
    QList<int> ascending = rows;
    std::sort(ascending.begin(), ascending.end());
    // The ids first: after the first deletion the positions would point at
    // other records.
    QList<QUuid> ids;
    for (const int row : std::as_const(ascending)) {
        const QUuid id = m_rows->idAt(row);
        if (!id.isNull() && !ids.contains(id))
            ids.append(id);
    }
    removeIds(ids);
}

void ToneManagerSheet::select(int row, bool toggle, bool extend)
{
    const QUuid id = m_rows->idAt(row);
    if (id.isNull())
        return;
    // The cursor always follows the clicked row, even when the click only extends.
    if (m_cursor != id) {
        m_cursor = id;
        emit cursorChanged();
    }
    QSet<QUuid> selected;
    // The anchor is found again by its id; when its record is gone the row is -1 and an extend
    // falls back to a plain or toggled click.
    const int anchorRow = m_anchor ? m_rows->rowOf(*m_anchor) : -1;
    if (extend && anchorRow >= 0) {
        // Inclusive in both directions: anchor 5 and row 2 select rows 2 to 5; the anchor is left
        // alone, so further Shift-clicks pivot on the same row.
        for (int r = std::min(anchorRow, row); r <= std::max(anchorRow, row); ++r)
            selected.insert(m_rows->idAt(r));
        setSelected(selected);
        return;
    }
    if (toggle) {
        selected = m_selectedIds;
        if (selected.contains(id))
            selected.remove(id);
        else
            selected.insert(id);
    } else {
        selected.insert(id);
    }
    // Only plain and toggled clicks move the anchor.
    m_anchor = id;
    setSelected(selected);
}

void ToneManagerSheet::clickRow(int row, int modifiers)
{
    // The modifiers are a bit mask; each test is non-zero for true.
    select(row, modifiers & Qt::ControlModifier, modifiers & Qt::ShiftModifier);
}

void ToneManagerSheet::deleteSelected()
{
    QList<int> rows;
    // Selected ids become rows here and deleteTones turns them back into ids; ids without a row
    // are skipped.
    for (const QUuid &id : std::as_const(m_selectedIds)) {
        const int row = m_rows->rowOf(id);
        if (row >= 0)
            rows.append(row);
    }
    deleteTones(rows);
}

int ToneManagerSheet::cursorRow() const
{
    return m_cursor ? m_rows->rowOf(*m_cursor) : -1;
}

bool ToneManagerSheet::handleKey(int key, int modifiers)
{
    // While a row is renamed, Return, Delete and the arrows are left to the editor.
    if (isRenaming())
        return false;
    const int cursor = cursorRow();
    const KeyNavigation::Move move = KeyNavigation::listMove(key);
    if (move != KeyNavigation::Move::None) {
        // Every row counts as one the keyboard can reach; a negative result leaves the key unused.
        const int row = KeyNavigation::step(QList<bool>(m_rows->rowCount(), true), cursor, move);
        if (row < 0)
            return false;
        select(row, false, modifiers & Qt::ShiftModifier);
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F2) {
        if (cursor < 0)
            return false;
        startRename(cursor);
        return true;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        // Reported as used even with nothing selected; removeIds then does nothing.
        deleteSelected();
        return true;
    }
    return false;
}

void ToneManagerSheet::done()
{
    emit dismissed();
}

// True only after the store accepted the removal; the list then refreshes through the store's
// `changed` signal, which runs listChanged.
bool ToneManagerSheet::removeIds(const QList<QUuid> &ids)
{
    UserToneStore *store = m_tones ? m_tones->store() : nullptr;
    if (ids.isEmpty() || !store)
        return false;
    setErrorText(QString());
    if (const Result<void> removed = store->remove(ids); !removed) {
        qCWarning(lcAmpViews).noquote() << "the tones were not deleted:" << removed.error();
        // The wording follows the number of ids asked for.
        setErrorText(ids.size() == 1 ? tr("The tone was not deleted. %1").arg(removed.error())
                                     : tr("The tones were not deleted. %1").arg(removed.error()));
        return false;
    }
    return true;
}

void ToneManagerSheet::listChanged()
{
    // A record that is gone is neither renamed nor selected any more.
    if (m_renamingToneId && m_rows->rowOf(*m_renamingToneId) < 0)
        setRenaming(std::nullopt);
    // Only ids that still have a row stay selected.
    QSet<QUuid> kept;
    for (const QUuid &id : std::as_const(m_selectedIds)) {
        if (m_rows->rowOf(id) >= 0)
            kept.insert(id);
    }
    setSelected(kept);
    if (m_anchor && m_rows->rowOf(*m_anchor) < 0)
        m_anchor.reset();
    // The cursor's row moves with the list, or goes with its record.
    if (m_cursor && m_rows->rowOf(*m_cursor) < 0)
        m_cursor.reset();
    // Sent on every change of the list, since the cursor's row can shift while its id stays.
    emit cursorChanged();
    // m_wasEmpty starts true, so the first non-empty list sends emptyChanged.
    if (isEmpty() != m_wasEmpty) {
        m_wasEmpty = isEmpty();
        emit emptyChanged();
    }
}

void ToneManagerSheet::setRenaming(const std::optional<QUuid> &id)
{
    if (id == m_renamingToneId)
        return;
    m_renamingToneId = id;
    // The proxy is told too, so the renamed row's RenamingRole changes with the sheet's state.
    m_rows->setRenaming(id);
    emit renamingChanged();
}

void ToneManagerSheet::setSelected(const QSet<QUuid> &ids)
{
    if (ids == m_selectedIds)
        return;
    m_selectedIds = ids;
    // The sheet sends no signal of its own; the proxy signals each row whose selection flipped.
    m_rows->setSelected(ids);
}
