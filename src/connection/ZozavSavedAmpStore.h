// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

// The amp the user last connected to.  `uuid` is the text form of the
// identifier the Bluetooth stack gives the device: a UUID on some platforms,
// the device address (six hex pairs) on Linux.
struct ZozavSavedAmp
{
    QString uuid;
    QString name;
    friend bool operator==(const ZozavSavedAmp &, const ZozavSavedAmp &) = default;
};

class ZozavSavedAmpStoring
{
public:
    virtual ~ZozavSavedAmpStoring() = default;
    virtual std::optional<ZozavSavedAmp> load() const = 0;
    virtual void save(const ZozavSavedAmp &amp) = 0;
    virtual void clear() = 0;
};

// Keeps the remembered amp in QSettings under two keys.
class ZozavSavedAmpStore final : public ZozavSavedAmpStoring
{
public:
    // `settings` outlives the store.
    explicit ZozavSavedAmpStore(QSettings &settings,
        QString uuidKey = QStringLiteral("ZozavSavedPeripheralUUID"),
        QString nameKey = QStringLiteral("ZozavSavedPeripheralName"));

    std::optional<ZozavSavedAmp> load() const override;
    void save(const ZozavSavedAmp &amp) override;
    void clear() override;

    // The canonical text of a device identifier: an upper-case UUID without
    // braces, or an upper-case Bluetooth address; empty when it is neither.
    static QString normalizedIdentifier(const QString &text);

private:
    QSettings &m_settings;
    QString m_uuidKey;
    QString m_nameKey;
};
