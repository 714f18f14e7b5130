// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "CloudTone.h"
#include "ErrorInfo.h"
#include "ToneJsonExport.h"
#include "ToneReference.h"
#include "TonesGridRows.h"
#include "UserTone.h"
#include "ViewModel.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWindow>

#include <memory>
#include <optional>

class ToneExportDialog;
class ToneFileWriter;

// The card grid of the Tones tab: a section of saved tones (all of them for
// My Tones, the favourites for Favorites, the recent ones for Recent) and a
// section of the page of ToneShare tones, with the page bar under them.
// From here a card click sends its tone to the amp, the heart marks a saved
// tone favourite, "Export as JSON" writes a saved tone to a file, the info
// buttons open the drawers, and the ToneShare header reloads the page.
//
// The content area hands in what to show (`items`, `showsLocalTones`, the
// saved-tone lists); the rows of cards follow the grid's width.
class TonesGridContent : public ViewModel
{
    Q_OBJECT
    QML_NAMED_ELEMENT(TonesGridContentModel)
    Q_PROPERTY(QVariant items READ itemsVariant WRITE setItemsVariant NOTIFY inputsChanged)
    Q_PROPERTY(bool showsLocalTones READ showsLocalTones WRITE setShowsLocalTones NOTIFY inputsChanged)
    Q_PROPERTY(QVariant userTones READ userTonesVariant WRITE setUserTonesVariant NOTIFY inputsChanged)
    Q_PROPERTY(QVariant favoritedUserTones READ favoritedUserTonesVariant WRITE setFavoritedUserTonesVariant
            NOTIFY inputsChanged)
    // Whether the screen opens saved tones' drawers (the cards' info button).
    Q_PROPERTY(
        bool offersUserToneInfo READ offersUserToneInfo WRITE setOffersUserToneInfo NOTIFY inputsChanged)
    // The window the grid is in: "Export as JSON" asks over it.
    Q_PROPERTY(QWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // The width the cards share (the grid less its side padding).
    Q_PROPERTY(qreal availableWidth READ availableWidth WRITE setAvailableWidth NOTIFY layoutChanged)
    Q_PROPERTY(int columnCount READ columnCount NOTIFY layoutChanged)
    Q_PROPERTY(qreal cardWidth READ cardWidth NOTIFY layoutChanged)
    Q_PROPERTY(TonesGridRows *rows READ rows CONSTANT)

    Q_PROPERTY(QString localSectionTitle READ localSectionTitle NOTIFY storeChanged)
    Q_PROPERTY(bool showsManageButton READ showsManageButton NOTIFY storeChanged)
    Q_PROPERTY(bool showsPagination READ showsPagination NOTIFY storeChanged)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY storeChanged)
    Q_PROPERTY(qreal refreshRotation READ refreshRotation NOTIFY refreshRotationChanged)
    Q_PROPERTY(
        bool showToneManager READ showToneManager WRITE setShowToneManager NOTIFY showToneManagerChanged)
    // The keyboard's cursor over the cards (TonesGridCursor): the row that
    // holds its card (-1 for none), which the list keeps in view.  The card
    // itself is marked in its row ("cursor").
    Q_PROPERTY(int cursorRow READ cursorRow NOTIFY cursorChanged)
    // The rows that hold a control Tab stops at, in order: the saved tones'
    // header ("Manage Tones"), the cursor's card (its heart and info), the
    // ToneShare header ("Refresh from ToneShare").
    Q_PROPERTY(QList<int> tabStopRows READ tabStopRows NOTIFY tabStopRowsChanged)
    // Why the last card clicked did not reach the amp (a saved tone that
    // does not read, or a ToneShare tone whose content could not be loaded),
    // or why the last heart of a saved tone did not change.  Empty once
    // another card or heart is clicked, or it is dismissed.
    Q_PROPERTY(QString sendError READ sendError NOTIFY sendErrorChanged)

public:
    explicit TonesGridContent(QObject *parent = nullptr);
    ~TonesGridContent() override;

    // The columns of the tone grids for a width, and the width of a card.
    static int columnCountFor(qreal availableWidth);
    static qreal cardWidthFor(qreal availableWidth);
    // Whether a card shows as the amp's current tone.
    static bool isSelected(const std::optional<ToneReference> &current, const UserTone &tone);
    static bool isSelected(const std::optional<ToneReference> &current, const CloudTone &tone);

    const QList<CloudTone> &items() const { return m_items; }
    void setItems(QList<CloudTone> items);
    bool showsLocalTones() const { return m_showsLocalTones; }
    void setShowsLocalTones(bool shows);
    const QList<UserTone> &userTones() const { return m_userTones; }
    void setUserTones(QList<UserTone> tones);
    const QList<UserTone> &favoritedUserTones() const { return m_favoritedUserTones; }
    void setFavoritedUserTones(QList<UserTone> tones);
    bool offersUserToneInfo() const { return m_offersUserToneInfo; }
    void setOffersUserToneInfo(bool offers);
    QWindow *window() const { return m_window; }
    void setWindow(QWindow *window);
    qreal availableWidth() const { return m_availableWidth; }
    void setAvailableWidth(qreal width);
    int columnCount() const { return columnCountFor(m_availableWidth); }
    qreal cardWidth() const { return cardWidthFor(m_availableWidth); }
    TonesGridRows *rows() { return &m_rows; }

    // The saved tones of the local section: the favourites on Favorites.
    const QList<UserTone> &localTones() const;
    QString localSectionTitle() const;
    bool showsManageButton() const;
    bool showsPagination() const;
    bool refreshEnabled() const;
    qreal refreshRotation() const { return m_refreshRotation; }
    bool showToneManager() const { return m_showToneManager; }
    void setShowToneManager(bool show);
    QString sendError() const { return m_sendError; }
    // The error banner's close button.
    Q_INVOKABLE void dismissSendError() { setSendError(QString()); }
    // The text of a ToneShare tone that could not be sent.
    static QString cloudSendFailureText(const CloudTone &tone, const ErrorInfo &error);

    // Replace the file dialog and the file writer of the export (tests).
    void setExportDialog(std::unique_ptr<ToneExportDialog> dialog);
    void setFileWriter(std::unique_ptr<ToneFileWriter> writer);

    // Saved-tone cards, by the record's id (its UUID text).
    Q_INVOKABLE bool sendUserTone(const QString &id);
    Q_INVOKABLE void toggleUserToneFavorite(const QString &id);
    Q_INVOKABLE void exportUserTone(const QString &id);
    ToneJsonExport::Outcome exportUserToneOutcome(const QString &id);
    Q_INVOKABLE void showUserToneInfo(const QString &id);
    // ToneShare cards, by their place in `items`.
    Q_INVOKABLE QVariant cloudTone(int index) const;
    Q_INVOKABLE QVariant cloudImage(int index) const;
    Q_INVOKABLE void sendCloudTone(int index);
    Q_INVOKABLE void likeCloudTone(int index);
    Q_INVOKABLE void showCloudToneInfo(int index);
    // A ToneShare card came on screen (or a reused one now shows another
    // tone): the first tone's card reports the page as rendered.
    Q_INVOKABLE void cloudCardAppeared(const QString &toneId);
    // "Refresh from ToneShare".
    Q_INVOKABLE void refresh();
    // "Manage Tones".
    Q_INVOKABLE void openToneManager() { setShowToneManager(true); }

    // The keyboard, while the grid has the focus: the arrows, Page Up and
    // Down, Home and End move the cursor; Return, Enter and Space send the
    // tone under it, as a click on its card does.  True when the key was
    // used.
    Q_INVOKABLE bool handleKey(int key);
    // The grid took the focus: the cursor shows, on its first card when it
    // is on none (and there until a key moves it, as the sections fill in).
    // After a change of source the cursor starts again on the first card.
    Q_INVOKABLE void focusEntered();
    const QString &cursor() const { return m_cursor; }
    int cursorRow() const;
    const QList<int> &tabStopRows() const { return m_tabStopRows; }

signals:
    void inputsChanged();
    void windowChanged();
    void layoutChanged();
    void storeChanged();
    void refreshRotationChanged();
    void showToneManagerChanged();
    void cursorChanged();
    void tabStopRowsChanged();
    void sendErrorChanged();
    // The saved tone (a UserTone) whose info button was pressed.
    void userToneInfoRequested(const QVariant &tone);

protected:
    void appear() override;

private:
    QVariant itemsVariant() const { return QVariant::fromValue(m_items); }
    void setItemsVariant(const QVariant &items) { setItems(items.value<QList<CloudTone>>()); }
    QVariant userTonesVariant() const { return QVariant::fromValue(m_userTones); }
    void setUserTonesVariant(const QVariant &tones) { setUserTones(tones.value<QList<UserTone>>()); }
    QVariant favoritedUserTonesVariant() const { return QVariant::fromValue(m_favoritedUserTones); }
    void setFavoritedUserTonesVariant(const QVariant &tones)
    {
        setFavoritedUserTones(tones.value<QList<UserTone>>());
    }
    std::optional<UserTone> storedTone(const QString &id) const;
    const CloudTone *cloudToneAt(int index) const;
    void rebuildRows();
    void setCursor(const QString &key);
    void sourceChanged();
    void storeSendingChanged();
    void scheduleStoreRead();
    void readStore();
    void setSendError(const QString &text);

    QList<CloudTone> m_items;
    bool m_showsLocalTones = false;
    QList<UserTone> m_userTones;
    QList<UserTone> m_favoritedUserTones;
    bool m_offersUserToneInfo = false;
    qreal m_availableWidth = 0;
    TonesGridRows m_rows;
    qreal m_refreshRotation = 0;
    bool m_showToneManager = false;
    bool m_storeReadPending = false;
    QString m_cursor;
    // The cursor is on the first card, whichever that is, until a key
    // moves it.
    bool m_cursorOnFirst = false;
    QList<int> m_tabStopRows;
    // The ToneShare card whose tone the store is fetching to send.
    QString m_sendingCard;
    QString m_sendError;
    QPointer<QWindow> m_window;
    // The export's dialog a test gives; else the platform's.
    std::unique_ptr<ToneExportDialog> m_exportDialog;
    std::unique_ptr<ToneFileWriter> m_fileWriter;
};
