// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// The interface's translation for a locale, installed in the application for
// as long as this object lives.  The translations are built from
// translations/ampwright_<language>.ts into the resources under ":/i18n"; a
// locale without one keeps the source texts.  Qt's own texts (standard
// buttons, the file dialog) come from Qt's translations where the system has
// them.
class AppTranslator
{
public:
    static constexpr auto resourceDirectory = ":/i18n";

    explicit AppTranslator(
        const QLocale &locale, const QString &directory = QString::fromLatin1(resourceDirectory));
    ~AppTranslator();
    AppTranslator(const AppTranslator &) = delete;
    AppTranslator &operator=(const AppTranslator &) = delete;

    // Whether a translation of Ampwright's own texts was found and installed.
    bool isInstalled() const { return m_installed; }
    // The language of the installed translation ("en", "de"…), empty when none.
    QString language() const;

private:
    QTranslator m_translator;
    QTranslator m_qtTranslator;
    bool m_installed = false;
    bool m_qtInstalled = false;
};
