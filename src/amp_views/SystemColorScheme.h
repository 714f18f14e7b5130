#pragma once

#include "ColorScheme.h"

#include <QObject>
#include <QVariant>

#include <optional>

class QDBusPendingCallWatcher;
class QDBusVariant;
class QPalette;

// Whether the desktop asks for light or dark, for an application that has no
// such API in Qt 6.4: reads "color-scheme" of "org.freedesktop.appearance"
// from the desktop portal's Settings interface and follows its
// SettingChanged signal.  The portal's 1 means dark, 2 light; 0 (no
// preference), no portal or no session bus fall back to the lightness of the
// platform palette's window colour, taken once at construction.
class SystemColorScheme : public QObject
{
    Q_OBJECT

public:
    // Starts with the fallback and asks the portal without waiting for it.
    explicit SystemColorScheme(QObject *parent = nullptr);

    ColorScheme colorScheme() const { return m_scheme; }

    // The scheme a portal value stands for; the value may be wrapped in
    // variants (the portal's Read wraps it twice).  Nothing for "no
    // preference" or anything that is not 1 or 2.
    static std::optional<ColorScheme> fromPortalValue(const QVariant &value);
    // Dark when the window colour is darker than middle grey.
    static ColorScheme fromPalette(const QPalette &palette);

signals:
    void colorSchemeChanged();

private slots:
    void portalSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void readReplied(QDBusPendingCallWatcher *watcher);
    void applyPortalValue(const QVariant &value);

    ColorScheme m_fallback;
    ColorScheme m_scheme;
};
