// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "JsonPath.h"

// Writes a path only on demand. appendTo recurses to the root first and appends each step on the
// way back, so keys come out as .name and elements as [n].
QString JsonPath::toString() const
{
    QString text;
    appendTo(text);
    return text;
}

void JsonPath::appendTo(QString &text) const
{
    if (!m_parent) {
        text += m_root;
        return;
    }
    m_parent->appendTo(text);
    if (m_key) {
        text += QLatin1Char('.');
        text += QLatin1String(m_key);
    } else {
        text += QLatin1Char('[');
        text += QString::number(m_index);
        text += QLatin1Char(']');
    }
}
