// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "SimulatedAmp.h"
#include "SimulatedEventQueue.h"
#include "SimulatedGattLayout.h"
#include "ZozavPeripheral.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// A simulated Bluetooth LE device, usually carrying a simulated amp.  It
// answers discovery, notification set-up and reads from its GATT layout,
// hands the writes to "FFC1" to the amp and the amp's messages to the
// delegate as "FFC2" notifications.  The link between the two can be made
// slow, cut notifications anywhere, put junk between blocks, lose, delay,
// duplicate, corrupt or reorder the amp's messages (faults of direction
// toApp in amp()->faults()), refuse writes for a while (back-pressure) and
// limit the length of a write.  Everything arrives later through the event
// queue, never inside the call that caused it.
class SimulatedPeripheral final : public ZozavPeripheral
{
public:
    // `amp` may be null for a device that is no amp.
    SimulatedPeripheral(std::shared_ptr<SimulatedEventQueue> queue, QString identifier,
        std::optional<QString> name, std::unique_ptr<SimulatedAmp> amp, SimulatedGattLayout layout = {});
    ~SimulatedPeripheral() override;

    // ZozavPeripheral
    QString identifier() const override { return m_identifier; }
    std::optional<QString> name() const override { return m_name; }
    void discoverServices(const QStringList &serviceUuids = {}) override;
    void discoverCharacteristics(
        const QStringList &characteristicUuids, const ZozavGattServiceRef &service) override;
    void setNotifyValue(bool enabled, const ZozavGattCharacteristicRef &characteristic) override;
    void readValue(const ZozavGattCharacteristicRef &characteristic) override;
    int maximumWriteValueLength(ZozavWriteType type) const override;
    bool canSendWriteWithoutResponse() const override;
    void writeValue(const QByteArray &data, const ZozavGattCharacteristicRef &characteristic,
        ZozavWriteType type) override;

    // --- Simulation controls ---
    SimulatedAmp *amp() const { return m_amp.get(); }
    SimulatedGattLayout &gattLayout() { return m_layout; }
    void setName(std::optional<QString> name) { m_name = std::move(name); }
    // The platform's limit for one write without response (182 at first).
    void setMaximumWriteLength(int bytes) { m_maximumWriteLength = bytes; }
    // The link takes at most `bufferedWrites` writes at once and passes one
    // on every `drainInterval` seconds; 0 writes: no back-pressure.
    void setBackPressure(int bufferedWrites, double drainInterval);
    // One-way delays, in seconds, of writes and of notifications.
    void setLatency(double toAmp, double toApp);
    // Cuts the amp's byte stream into notifications of these sizes, taken in
    // turn (empty: one notification per block).  With `coalesce`, blocks due
    // at the same moment are joined before cutting, so one notification can
    // carry several blocks.
    void setNotificationSizes(QList<int> sizes, bool coalesce = false);
    // Bytes sent before every block but the first of a link.
    void setJunkBetweenBlocks(QByteArray junk) { m_junk = std::move(junk); }
    // Raw bytes notified on "FFC2", bypassing the amp and the faults.
    void sendNotification(const QByteArray &bytes);

    // --- Used by the simulated central ---
    bool isLinkOpen() const { return m_linkOpen; }
    void openLink();
    // Ends the link: pending deliveries vanish, notifications stop and the
    // GATT cache is dropped.
    void closeLink();
    bool offersService(const QString &uuid) const;

    // --- Records ---
    // Every write the link accepted, in order, as the application wrote it.
    const QList<QByteArray> &writes() const { return m_writes; }
    // Every notification delivered to the delegate.
    const QList<QByteArray> &notifications() const { return m_notifications; }
    // Ways in which the application misused the peripheral (a write longer
    // than allowed, while refused, to the wrong characteristic...).
    const QStringList &violations() const { return m_violations; }
    int readyToSendReports() const { return m_readyReports; }
    void clearRecords();

private:
    void buildServices();
    ZozavGattServiceRef findService(const QString &uuid) const;
    ZozavGattCharacteristicRef findCharacteristic(const QString &uuid) const;
    QByteArray readableValue(const ZozavGattCharacteristic &characteristic) const;
    void transmit(const SimulatedFrame &frame);
    void enqueueBlock(QByteArray block, double extraDelay, bool ordered);
    void flushCoalesced();
    QList<QByteArray> cut(const QByteArray &bytes);
    void deliver(const QByteArray &bytes);
    void writeDrained();
    void violation(const QString &text) { m_violations.append(text); }

    std::shared_ptr<SimulatedEventQueue> m_queue;
    QString m_identifier;
    std::optional<QString> m_name;
    std::unique_ptr<SimulatedAmp> m_amp;
    SimulatedGattLayout m_layout;
    QList<ZozavGattServiceRef> m_builtServices;

    bool m_linkOpen = false;
    int m_maximumWriteLength = 182;
    int m_writeCapacity = 0;
    double m_drainInterval = 0;
    int m_writesInFlight = 0;
    double m_pipeFreeAt = 0;
    bool m_refusedWrites = false;
    double m_toAmpLatency = 0;
    double m_toAppLatency = 0;
    double m_lastToAmpDue = 0;
    double m_lastToAppDue = 0;
    QList<int> m_notificationSizes;
    qsizetype m_sizeCursor = 0;
    bool m_coalesce = false;
    QByteArray m_coalesced;
    bool m_flushPosted = false;
    QByteArray m_junk;
    bool m_sentBlockOnLink = false;
    std::optional<QByteArray> m_heldBack; // a reordered block

    QList<QByteArray> m_writes;
    QList<QByteArray> m_notifications;
    QStringList m_violations;
    int m_readyReports = 0;
};
