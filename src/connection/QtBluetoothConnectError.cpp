// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "QtBluetoothConnectError.h"

#include <QStringList>

namespace QtBluetoothConnectError {

namespace {

// Builds a full BlueZ error name from its last part, so "Failed" gives "org.bluez.Error.Failed"
// and compares equal to the name bluetoothd returns.
QString bluez(const char *name)
{
    return QStringLiteral("org.bluez.Error.") + QLatin1String(name);
}

// The same for the bus's own errors: "NoReply" gives "org.freedesktop.DBus.Error.NoReply".
QString bus(const char *name)
{
    return QStringLiteral("org.freedesktop.DBus.Error.") + QLatin1String(name);
}

// The texts bluetoothd gives a failed LE connection when the amp did not
// show up or went away while connecting (and the errno texts of releases
// before it named them).
bool isOutOfReach(const QString &message)
{
    static const QStringList texts {
        QStringLiteral("le-connection-abort-by-local"),
        QStringLiteral("le-connection-abort-by-remote"),
        QStringLiteral("le-connection-timeout"),
        QStringLiteral("le-connection-busy"),
        QStringLiteral("le-connection-sync-connect-limit"),
        QStringLiteral("br-connection-page-timeout"),
        QStringLiteral("Software caused connection abort"),
        QStringLiteral("Connection timed out"),
        QStringLiteral("Host is down"),
    };
    // The message is trimmed and compared without regard to case, so " Connection Timed Out\n"
    // still matches.
    return texts.contains(message.trimmed(), Qt::CaseInsensitive);
}

} // namespace

Kind classify(const QString &name, const QString &message)
{
    if (name.isEmpty() || name == bluez("AlreadyConnected"))
        return Kind::none;
    if (name == bus("UnknownObject") || name == bus("UnknownMethod") || name == bluez("DoesNotExist"))
        return Kind::unknownDevice;
    if (name == bluez("InProgress") || name == bluez("NotReady") || name == bus("NoReply")
        || name == bus("Timeout") || name == bus("ServiceUnknown") || name == bus("Disconnected"))
        return Kind::passing;
    // Only here does the message matter: a plain Failed whose text is not in the list falls
    // through to lasting.
    if (name == bluez("Failed") && isOutOfReach(message))
        return Kind::passing;
    return Kind::lasting;
}

// A listed name gives its fixed phrase and ignores the message. Otherwise the trimmed message is
// used: an unlisted name with message "  busy " gives "Connection failed: busy", and an empty
// message gives just "Connection failed".
QString describe(const QString &name, const QString &message)
{
    static const QList<std::pair<QString, QString>> reasons {
        { bluez("NotSupported"), QStringLiteral("the connection is not supported") },
        { bluez("NotPermitted"), QStringLiteral("the connection is not permitted") },
        { bluez("NotAuthorized"), QStringLiteral("the connection is not authorized") },
        { bluez("AuthenticationFailed"), QStringLiteral("authentication failed") },
        { bluez("AuthenticationRejected"), QStringLiteral("authentication was rejected") },
        { bluez("AuthenticationCanceled"), QStringLiteral("authentication was cancelled") },
        { bluez("AuthenticationTimeout"), QStringLiteral("authentication timed out") },
        { bluez("ConnectionAttemptFailed"), QStringLiteral("the connection attempt failed") },
        { bus("AccessDenied"), QStringLiteral("access to Bluetooth was denied") },
    };
    for (const auto &[known, reason] : reasons) {
        if (name == known)
            return QStringLiteral("Connection failed: ") + reason;
    }
    const QString text = message.trimmed();
    if (!text.isEmpty())
        return QStringLiteral("Connection failed: ") + text;
    return QStringLiteral("Connection failed");
}

} // namespace QtBluetoothConnectError
