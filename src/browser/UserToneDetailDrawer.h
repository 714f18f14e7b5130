// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "DisplayText.h"
#include "UserTone.h"
#include "ViewModel.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The drawer of one saved tone: its category picture, name and category,
// "Send to Zozav" and "Edit on Zozav" while an amp is connected, the names
// of its active effects, and its category and dates.  It keeps the record's
// id and reads the record again on every change of the saved tones; when
// the record is gone it says so (`removed`), and its buttons do nothing.
// It never changes a record.
class UserToneDetailDrawer : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(UserToneDetailDrawerModel)
    Q_PROPERTY(QString toneId READ toneId WRITE setToneId NOTIFY toneIdChanged)
    // The same as a UserTone value, as the screen hands it over: only its
    // id is kept.
    Q_PROPERTY(QVariant userTone READ userTone WRITE setUserTone NOTIFY toneChanged)
    Q_PROPERTY(bool exists READ exists NOTIFY toneChanged)
    Q_PROPERTY(QString name READ name NOTIFY toneChanged)
    Q_PROPERTY(QVariant image READ image NOTIFY toneChanged)
    Q_PROPERTY(QString categorySymbol READ categorySymbol NOTIFY toneChanged)
    Q_PROPERTY(QString categoryLabel READ categoryLabel NOTIFY toneChanged)
    Q_PROPERTY(QColor categoryColor READ categoryColor NOTIFY toneChanged)
    Q_PROPERTY(QStringList effectNames READ effectNames NOTIFY toneChanged)
    Q_PROPERTY(bool showsEffects READ showsEffects NOTIFY toneChanged)
    Q_PROPERTY(QString createdText READ createdText NOTIFY toneChanged)
    Q_PROPERTY(QString updatedText READ updatedText NOTIFY toneChanged)
    Q_PROPERTY(bool showsActions READ showsActions NOTIFY showsActionsChanged)
    // Why the last send did not start; empty once another starts or another
    // tone is shown.
    Q_PROPERTY(QString sendError READ sendError NOTIFY sendErrorChanged)

public:
    explicit UserToneDetailDrawer(QObject *parent = nullptr);

    // A date in the locale's abbreviated style, without the time and the
    // weekday ("Dec 5, 2026" in US English, "5. Dez. 2026" in German).
    static QString abbreviatedDate(const QDate &date, const QLocale &locale = QLocale());
    // The display names of the payload's active effects in chain order; an
    // identifier the catalogue does not know stands as it is.
    static QStringList activeEffectNames(const ZozavTonePayload &payload);

    QString toneId() const { return m_toneId; }
    void setToneId(const QString &id);
    QVariant userTone() const { return m_tone ? QVariant::fromValue(*m_tone) : QVariant(); }
    void setUserTone(const QVariant &tone);

    const std::optional<UserTone> &tone() const { return m_tone; }
    bool exists() const { return m_tone.has_value(); }
    QString name() const { return m_tone ? DisplayText::isolated(m_tone->name) : QString(); }
    QVariant image() const;
    QString categorySymbol() const { return gainCategory().systemImage(); }
    QString categoryLabel() const { return gainCategory().displayName(); }
    QColor categoryColor() const;
    QStringList effectNames() const { return m_effectNames; }
    bool showsEffects() const { return !m_effectNames.isEmpty(); }
    QString createdText() const;
    QString updatedText() const;
    bool showsActions() const { return m_showsActions; }
    QString sendError() const { return m_sendError; }

    // "Send to Zozav": sends the tone when its payload reads.  False when
    // nothing was sent, which `sendError` then says.
    Q_INVOKABLE bool send();
    // "Edit on Zozav": sends the tone, then, only when it was sent, selects
    // the main window's amp tab.
    Q_INVOKABLE bool editOnAmp();

signals:
    void toneIdChanged();
    void toneChanged();
    void showsActionsChanged();
    void sendErrorChanged();
    // The record was deleted while the drawer showed it.
    void removed();

protected:
    void appear() override;

private:
    AmpGainCategory gainCategory() const { return m_tone ? m_tone->gainCategory() : AmpGainCategory(); }
    void readTone();
    void readConnection();
    void setSendError(const QString &text);

    QString m_toneId;
    std::optional<UserTone> m_tone;
    QStringList m_effectNames;
    bool m_showsActions = false;
    QString m_sendError;
};
