// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ToneManagerRows.h"
#include "UserToneListModel.h"
#include "ViewModel.h"

#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <memory>
#include <optional>

// "My Tones": the saved tones its presenter passes, in the presenter's
// order, to rename or delete.  One row at a time is renamed; a blank name
// leaves the record as it was.  The trash button deletes its row at once;
// Delete deletes the selected rows, all in one write.
//
// Rows are held by record id, never by position: the list refreshes after
// each write, so a position would soon point at another record.  Deleting
// the record being renamed ends the rename, so nothing is ever written to a
// deleted record.
//
// A rename or a deletion the store refuses says so in `errorText`; the rows
// then show what is stored (a refused rename ends the rename).  While the
// store is not open the sheet says why in place of "No saved tones".
class ToneManagerSheet : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ToneManagerModel)
    Q_PROPERTY(UserToneListModel *tones READ tones WRITE setTones NOTIFY tonesChanged REQUIRED)
    // The tones with their rename and selection state, for the list.
    Q_PROPERTY(ToneManagerRows *rows READ rows CONSTANT)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY emptyChanged)
    // What an empty sheet says.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    // Why the last rename or deletion did not happen; empty once dismissed
    // or after the next one.
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
    Q_PROPERTY(QString renameText READ renameText WRITE setRenameText NOTIFY renameTextChanged)
    Q_PROPERTY(bool isRenaming READ isRenaming NOTIFY renamingChanged)
    // The row the keyboard is on (the last one chosen), or -1.
    Q_PROPERTY(int cursorRow READ cursorRow NOTIFY cursorChanged)

public:
    explicit ToneManagerSheet(QObject *parent = nullptr);
    ~ToneManagerSheet() override;

    UserToneListModel *tones() const { return m_tones; }
    void setTones(UserToneListModel *tones);
    ToneManagerRows *rows() const { return m_rows.get(); }
    bool isEmpty() const { return !m_tones || m_tones->count() == 0; }
    QString emptyText() const;
    QString errorText() const { return m_errorText; }
    // The error banner's close button.
    Q_INVOKABLE void dismissError() { setErrorText(QString()); }
    QString renameText() const { return m_renameText; }
    void setRenameText(const QString &text);
    const std::optional<QUuid> &renamingToneId() const { return m_renamingToneId; }
    bool isRenaming() const { return m_renamingToneId.has_value(); }
    const QSet<QUuid> &selectedIds() const { return m_selectedIds; }

    // A row's pencil: that row is renamed, starting from its name.
    Q_INVOKABLE void startRename(int row);
    // Save or Return: the trimmed name and a new date, unless it is blank.
    Q_INVOKABLE void commitRename();
    Q_INVOKABLE void cancelRename();
    // A row's trash: deleted at once.
    Q_INVOKABLE void deleteTone(int row);
    // The list's delete action: the records at these rows, in one write.
    Q_INVOKABLE void deleteTones(const QList<int> &rows);
    // A click on a row: selects it alone, or with `toggle` adds or removes
    // it, or with `extend` selects every row from the last click to it.
    Q_INVOKABLE void select(int row, bool toggle = false, bool extend = false);
    // A click with its keyboard modifiers: Ctrl toggles, Shift extends.
    Q_INVOKABLE void clickRow(int row, int modifiers);
    // The Delete key.
    Q_INVOKABLE void deleteSelected();
    int cursorRow() const;
    // A key while the list has the focus: Up, Down, Home and End choose the
    // row above, below, first or last (with Shift, every row from the last
    // one clicked); Return, Enter and F2 rename the row; Delete and
    // Backspace delete what is chosen.  Nothing while a row is renamed.
    // True when the key was used.
    Q_INVOKABLE bool handleKey(int key, int modifiers);
    // "Done".
    Q_INVOKABLE void done();

signals:
    void tonesChanged();
    void emptyChanged();
    void emptyTextChanged();
    void errorTextChanged();
    void renameTextChanged();
    void renamingChanged();
    void cursorChanged();
    void dismissed();

private:
    void listChanged();
    void setRenaming(const std::optional<QUuid> &id);
    void setSelected(const QSet<QUuid> &ids);
    bool removeIds(const QList<QUuid> &ids);
    void setErrorText(const QString &text);

    QPointer<UserToneListModel> m_tones;
    std::unique_ptr<ToneManagerRows> m_rows;
    std::optional<QUuid> m_renamingToneId;
    QString m_renameText;
    QString m_errorText;
    QSet<QUuid> m_selectedIds;
    std::optional<QUuid> m_anchor;
    std::optional<QUuid> m_cursor;
    bool m_wasEmpty = true;
};
