// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "DisplayText.h"
#include "ViewModel.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

class AuthClient;
class Clock;
class SelectedTabKey;
class UserToneStore;
class ZozavBLEManager;

// The content of a ToneShare tone's drawer: it fetches the tone's full
// record when it comes on screen and shows it in place of the listing
// record once it arrives (a record for another id is never kept), and offers
// "Play Tone", "Play & Edit" (which then opens the amp tab) and a save as a
// local tone.  One drawer is made per tone id; a like reaches it as a new
// listing record of the same tone.
//
// The play actions are offered while an amp is connected; a failed payload
// load shows its text until the next tap.  The save's check mark shows only
// once the saved tone is stored; a failure leaves the button enabled and
// says why until the next tap.
// A play or save still under way when the drawer goes finishes without
// writing into it.
class DrawerToneDetail : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(DrawerToneDetailModel)
    // The listing record (a CloudTone) the drawer was opened with.
    Q_PROPERTY(QVariant tone READ toneVariant WRITE setToneVariant NOTIFY toneChanged)

    Q_PROPERTY(QString name READ name NOTIFY displayChanged)
    Q_PROPERTY(QString creatorName READ creatorName NOTIFY displayChanged)
    Q_PROPERTY(QString description READ description NOTIFY displayChanged)
    Q_PROPERTY(bool showsDescription READ showsDescription NOTIFY displayChanged)
    Q_PROPERTY(QString likesText READ likesText NOTIFY displayChanged)
    Q_PROPERTY(QString downloadsText READ downloadsText NOTIFY displayChanged)
    Q_PROPERTY(QString commentsText READ commentsText NOTIFY displayChanged)
    Q_PROPERTY(QStringList effects READ effects NOTIFY displayChanged)
    Q_PROPERTY(bool showsEffects READ showsEffects NOTIFY displayChanged)
    Q_PROPERTY(QStringList tags READ tags NOTIFY displayChanged)
    Q_PROPERTY(bool showsTags READ showsTags NOTIFY displayChanged)
    Q_PROPERTY(QString category READ category NOTIFY displayChanged)
    Q_PROPERTY(QString product READ product NOTIFY displayChanged)
    Q_PROPERTY(QString created READ created NOTIFY displayChanged)
    // The ToneImage the artwork shows.
    Q_PROPERTY(QVariant toneImage READ toneImage NOTIFY displayChanged)
    Q_PROPERTY(bool hasDetail READ hasDetail NOTIFY displayChanged)

    Q_PROPERTY(bool showsPlayActions READ showsPlayActions NOTIFY connectionChanged)
    Q_PROPERTY(bool isSending READ isSending NOTIFY sendingChanged)
    Q_PROPERTY(QString playLabel READ playLabel NOTIFY sendingChanged)
    Q_PROPERTY(bool hasSendError READ hasSendError NOTIFY sendingChanged)
    Q_PROPERTY(QString sendError READ sendErrorText NOTIFY sendingChanged)
    Q_PROPERTY(bool isSavingLocally READ isSavingLocally NOTIFY savingChanged)
    Q_PROPERTY(bool savedLocally READ savedLocally NOTIFY savingChanged)
    Q_PROPERTY(bool saveEnabled READ saveEnabled NOTIFY savingChanged)
    Q_PROPERTY(QString saveSymbol READ saveSymbol NOTIFY savingChanged)
    // Why the last save did not happen.
    Q_PROPERTY(QString saveError READ saveError NOTIFY savingChanged)

public:
    explicit DrawerToneDetail(QObject *parent = nullptr);
    ~DrawerToneDetail() override;

    // The effect names of "active_effects": split at every comma, empty
    // pieces dropped, spaces and duplicates kept, in order.
    static QStringList effectList(const QString &activeEffects);
    // The amp of a saved copy: the fourth effect's identifier, or "".
    static QString ampDspId(const ZozavTonePayload &payload);

    const CloudTone &tone() const { return m_tone; }
    // A record of the same id (a like) only replaces the listing record; a
    // record of another id starts the drawer over and fetches again.
    void setTone(const CloudTone &tone);
    QVariant toneVariant() const { return QVariant::fromValue(m_tone); }
    void setToneVariant(const QVariant &tone);
    // The fetched record when there is one, else the listing record.
    const CloudTone &displayTone() const { return m_detail ? *m_detail : m_tone; }
    bool hasDetail() const { return m_detail.has_value(); }

    QString name() const { return DisplayText::isolated(displayTone().name); }
    QString creatorName() const { return DisplayText::isolated(displayTone().creator.userprofile.fullName); }
    QString description() const { return displayTone().description.value_or(QString()); }
    bool showsDescription() const { return !description().isEmpty(); }
    // The likes never show below zero (an unlike of 0 holds -1 until the reply).
    QString likesText() const;
    QString downloadsText() const;
    QString commentsText() const;
    QStringList effects() const { return effectList(displayTone().activeEffects); }
    bool showsEffects() const { return !effects().isEmpty(); }
    QStringList tags() const { return displayTone().tags.value_or(QStringList()); }
    bool showsTags() const { return !tags().isEmpty(); }
    QString category() const { return displayTone().category; }
    QString product() const { return displayTone().presetFor; }
    QString created() const { return displayTone().createdOn; }
    QVariant toneImage() const { return QVariant::fromValue(displayTone().toneImage()); }

    bool showsPlayActions() const { return m_connected; }
    bool isSending() const { return m_sending; }
    QString playLabel() const;
    bool hasSendError() const { return m_sendError.has_value(); }
    QString sendErrorText() const { return m_sendError.value_or(QString()); }
    bool isSavingLocally() const { return m_saving; }
    bool savedLocally() const { return m_saved; }
    bool saveEnabled() const { return !m_saving && !m_saved; }
    QString saveSymbol() const;
    QString saveError() const { return m_saveError; }

    // "Play Tone" (false) and "Play & Edit" (true); ignored while one runs.
    Q_INVOKABLE void play(bool andEdit);
    // The save button; ignored while saving and once saved.
    Q_INVOKABLE void saveLocally();

signals:
    void toneChanged();
    void displayChanged();
    void connectionChanged();
    void sendingChanged();
    void savingChanged();

protected:
    void appear() override;

private:
    void loadDetail();
    void readConnection();
    void setDetail(std::optional<CloudTone> detail);
    void endSend(std::optional<QString> error);
    void endSave(bool saved, const QString &error);
    static QCoro::Task<void> fetchDetail(
        QPointer<DrawerToneDetail> self, QPointer<AuthClient> auth, QString id);
    static QCoro::Task<void> runPlay(QPointer<DrawerToneDetail> self, QPointer<AuthClient> auth,
        QPointer<ZozavBLEManager> ble, QPointer<SelectedTabKey> tab, CloudTone shown, CloudTone listed,
        bool andEdit);
    static QCoro::Task<void> runSave(QPointer<DrawerToneDetail> self, QPointer<AuthClient> auth,
        QPointer<UserToneStore> store, const Clock *clock, CloudTone shown);

    CloudTone m_tone;
    bool m_hasTone = false;
    std::optional<CloudTone> m_detail;
    // The id whose record is being fetched.
    std::optional<QString> m_fetching;
    bool m_connected = false;
    bool m_sending = false;
    std::optional<QString> m_sendError;
    bool m_saving = false;
    bool m_saved = false;
    QString m_saveError;
};
