// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ProcessEnvironment.h"

#include <QProcessEnvironment>

const QHash<QString, QString> &processEnvironment()
{
    // A function-local static is built once, on the first call; every later call returns the same
    // hash.
    static const QHash<QString, QString> snapshot = [] {
        QHash<QString, QString> values;
        const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QStringList keys = environment.keys();
        for (const QString &key : keys)
            values.insert(key, environment.value(key));
        return values;
    }();
    return snapshot;
}

std::optional<std::pair<QString, QString>> splitCredentialPair(const QString &text)
{
    const qsizetype colon = text.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    const QString first = text.left(colon).trimmed();
    const QString second = text.mid(colon + 1).trimmed();
    // " :x" trims its first half to nothing, so it gives nothing.
    if (first.isEmpty() || second.isEmpty())
        return std::nullopt;
    return std::pair { first, second };
}
