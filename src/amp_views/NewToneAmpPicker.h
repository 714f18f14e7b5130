// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "AmpGainCategory.h"
#include "ViewModel.h"

#include <QList>
#include <QString>
#include <QVariantList>

// The sheet in which the user picks the amp of a new tone: every amp of the
// catalogue, grouped by gain class (Clean, Crunch, High Gain, Acoustic,
// Bass, always in that order).  A row reports its amp id once with
// `selected` and closes the sheet; Close closes it without a choice.  It
// keeps no state beyond being closed; its host makes a new one each time.
class NewToneAmpPicker : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(NewToneAmpPickerModel)
    // One map per section: "title", "symbol", "color", and "rows", a list of
    // maps with "dspId", "name" and "divider" (false for a section's last row).
    Q_PROPERTY(QVariantList sections READ sections NOTIFY sectionsChanged)
    Q_PROPERTY(bool closed READ isClosed NOTIFY closedChanged)

public:
    struct Row
    {
        AmpGainCategory category;
        QString dspId;
        QString name; // the catalogue's name of the amp
        bool divider = true; // a line under it (not under a section's last row)
    };

    explicit NewToneAmpPicker(QObject *parent = nullptr);

    // The rows in order; an id the catalogue does not know is left out.
    static QList<Row> rows();

    QVariantList sections() const;
    bool isClosed() const { return m_closed; }

    // A row: reports its amp id, then closes.  Nothing once closed.
    Q_INVOKABLE void choose(const QString &dspId);
    // "Close": closes without a choice.
    Q_INVOKABLE void close();

signals:
    void sectionsChanged();
    void closedChanged();
    void selected(const QString &dspId);
    // The sheet is done and its host closes it.
    void dismissed();

protected:
    void appear() override;

private:
    bool m_closed = false;
};
