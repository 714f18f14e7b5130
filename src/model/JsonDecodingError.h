// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Thrown by an asynchronous load when JSON it needs does not read; the text
// names the offending key path.
class JsonDecodingError final : public std::exception
{
public:
    explicit JsonDecodingError(QString description)
        : m_description(std::move(description))
        , m_what(m_description.toUtf8())
    {
    }

    QString localizedDescription() const { return m_description; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_description;
    QByteArray m_what;
};
