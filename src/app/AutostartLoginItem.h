// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "LoginItem.h"

#include <QString>

// The freedesktop autostart entry: "autostart/<app id>.desktop" in the
// user's configuration folder.  Ours is on when that file exists and is not
// marked Hidden; turning it off deletes the file.
class AutostartLoginItem final : public LoginItem
{
public:
    // `configFolder` empty: the user's configuration folder
    // (QStandardPaths::GenericConfigLocation).  `executable` empty: this
    // process's executable.
    AutostartLoginItem(QString appId, QString configFolder = {}, QString executable = {});

    bool isEnabled() const override;
    bool setEnabled(bool enabled) override;

    QString entryPath() const;
    // The entry's text for an executable: Name, Exec, Icon and Categories as
    // the application's own desktop entry has them.
    static QByteArray entryText(const QString &appId, const QString &executable);
    // One argument of an Exec line: quoted, with the characters that quoting
    // reserves escaped, then escaped again as a Desktop Entry string value,
    // and "%" doubled (a lone "%" would be a field code).
    static QString quotedExecArgument(const QString &argument);

private:
    QString m_appId;
    QString m_configFolder;
    QString m_executable;
};
