// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ZozavSavedAmpStore.h"

#include <QRegularExpression>
#include <QUuid>

ZozavSavedAmpStore::ZozavSavedAmpStore(QSettings &settings, QString uuidKey, QString nameKey)
    : m_settings(settings)
    , m_uuidKey(std::move(uuidKey))
    , m_nameKey(std::move(nameKey))
{
}

QString ZozavSavedAmpStore::normalizedIdentifier(const QString &text)
{
    // Six colon-separated hex pairs in either case, upper-cased on the way out:
    // "aa:bb:cc:dd:ee:0f" becomes "AA:BB:CC:DD:EE:0F".
    static const QRegularExpression address(QStringLiteral("^[0-9A-Fa-f]{2}(:[0-9A-Fa-f]{2}){5}$"));
    // Only the bare 8-4-4-4-12 form matches; text in braces fails here and yields an empty result.
    static const QRegularExpression uuidText(
        QStringLiteral("^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    if (address.match(text).hasMatch())
        return text.toUpper();
    if (uuidText.match(text).hasMatch()) {
        const QUuid uuid = QUuid::fromString(text);
        if (!uuid.isNull() || text == QStringLiteral("00000000-0000-0000-0000-000000000000"))
            return uuid.toString(QUuid::WithoutBraces).toUpper();
    }
    // Neither form gives an empty string, which load() reads as no usable amp and save() answers
    // by storing the text unchanged.
    return {};
}

std::optional<ZozavSavedAmp> ZozavSavedAmpStore::load() const
{
    QSettings &store = m_settings;
    const QVariant stored = store.value(m_uuidKey);
    if (!stored.isValid())
        return std::nullopt;
    // A stored value is normalized on every read, so lower-case text saved earlier comes back
    // upper-case.
    const QString identifier = normalizedIdentifier(stored.toString());
    if (identifier.isEmpty())
        return std::nullopt; // left in place, as the user may still fix it
    const QVariant name = store.value(m_nameKey);
    // A missing name key falls back to "Zozav", while a stored empty name stays empty.
    return ZozavSavedAmp { identifier, name.isValid() ? name.toString() : QStringLiteral("Zozav") };
}

void ZozavSavedAmpStore::save(const ZozavSavedAmp &amp)
{
    QSettings &store = m_settings;
    const QString identifier = normalizedIdentifier(amp.uuid);
    // Text that is not a recognized identifier is still written as given; load() then returns
    // nothing but leaves the key set.
    store.setValue(m_uuidKey, identifier.isEmpty() ? amp.uuid : identifier);
    store.setValue(m_nameKey, amp.name);
}

void ZozavSavedAmpStore::clear()
{
    QSettings &store = m_settings;
    // Both keys go, so load() returns nothing afterwards.
    store.remove(m_uuidKey);
    store.remove(m_nameKey);
}
