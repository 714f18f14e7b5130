// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "AppTranslator.h"

#include "AppLogging.h"

#include <QCoreApplication>
#include <QLibraryInfo>

AppTranslator::AppTranslator(const QLocale &locale, const QString &directory)
{
    // load() tries the locale's languages in the user's order of preference,
    // each from the most to the least specific name ("de_AT", then "de").
    // installTranslator() answers false for a translation without messages
    // (the source language's) but installs it all the same, so what was
    // loaded is what is removed again.
    m_installed = m_translator.load(locale, QStringLiteral("ampwright"), QStringLiteral("_"), directory);
    if (m_installed)
        QCoreApplication::installTranslator(&m_translator);
    m_qtInstalled = m_qtTranslator.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    if (m_qtInstalled)
        QCoreApplication::installTranslator(&m_qtTranslator);
    qCDebug(lcApp).noquote() << "interface language for" << locale.uiLanguages().join(u", ") << "is"
                             << (m_installed ? language() : QStringLiteral("the source texts'"));
}

AppTranslator::~AppTranslator()
{
    if (m_qtInstalled)
        QCoreApplication::removeTranslator(&m_qtTranslator);
    if (m_installed)
        QCoreApplication::removeTranslator(&m_translator);
}

QString AppTranslator::language() const
{
    return m_installed ? m_translator.language() : QString();
}
