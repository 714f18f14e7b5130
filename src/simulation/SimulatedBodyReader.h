// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reads values from a message body, strictly: every reader gives nothing
// when the bytes are not exactly of its form (the position is then left
// where it was).
class SimulatedBodyReader
{
public:
    explicit SimulatedBodyReader(QByteArray body)
        : m_body(std::move(body))
    {
    }

    int position() const { return m_position; }
    int remaining() const { return int(m_body.size()) - m_position; }
    bool atEnd() const { return remaining() <= 0; }
    QByteArray rest() const { return m_body.mid(m_position); }

    std::optional<quint8> byte();
    // L, 0xA0 + L, L bytes.
    std::optional<QString> shortString();
    // fixstr (0xA0..0xBF) or str8 (0xD9).
    std::optional<QString> autoString();
    std::optional<QString> str8();
    std::optional<float> float32();
    std::optional<bool> boolean();

private:
    QByteArray m_body;
    int m_position = 0;
};
