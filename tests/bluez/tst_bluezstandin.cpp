// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The BlueZ stand-in's D-Bus surface, as QtBluetooth reads it: the types of
// the properties (a wrong one makes QtBluetooth quietly ignore a device),
// and what a client's discovery and links become when it leaves the bus or
// the adapter is switched off.  Each test starts a stand-in of its own.
#include "BluezDBusTypes.h"
#include "BluezStandIn.h"
#include "BluezStandInProcess.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QSignalSpy>
#include <QUuid>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

constexpr int waitMs = 30000;
const QString adapterPath = QLatin1String(BluezStandIn::adapterPath);
// Device paths follow BlueZ's pattern: the adapter path, then dev_ and the address with its colons
// turned into underscores, so amp40Path is the object of amp40 and amp2Path that of amp2.
const QString amp40Path = u"/org/bluez/hci0/dev_C0_FF_EE_00_00_40"_s;
const QString amp2Path = u"/org/bluez/hci0/dev_C0_FF_EE_00_00_02"_s;
const QString amp40 = u"C0:FF:EE:00:00:40"_s;
const QString amp2 = u"C0:FF:EE:00:00:02"_s;
const QString adapter = u"org.bluez.Adapter1"_s;
const QString device = u"org.bluez.Device1"_s;
const QString characteristicInterface = u"org.bluez.GattCharacteristic1"_s;

// One client of the bus, with a connection of its own.
class Client : public QObject
{
    Q_OBJECT

public:
    // Each Client names its connection with a fresh UUID, so two Clients in one test, such as app
    // and other, are two separate peers on the bus, each with its own unique name.
    explicit Client(const QString &address)
        : m_name(u"client-"_s + QUuid::createUuid().toString(QUuid::Id128))
    {
        // The connection is registered under m_name; every later QDBusConnection(m_name) looks it
        // up by that name rather than holding a connection object.
        QDBusConnection::connectToBus(address, m_name);
    }
    ~Client() { leave(); }

    void leave() { QDBusConnection::disconnectFromBus(m_name); }

    // Every call is addressed to the org.bluez name, so it reaches whichever process owns that
    // name at the moment, including a restarted daemon.
    QDBusMessage call(const QString &path, const QString &interface, const QString &method,
        const QVariantList &arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(u"org.bluez"_s, path, interface, method);
        message.setArguments(arguments);
        // QDBus::Block waits without running this process's event loop; the reply is either a
        // ReplyMessage or an ErrorMessage, which the tests tell apart with type() or errorName().
        return QDBusConnection(m_name).call(message, QDBus::Block, waitMs);
    }

    QVariant property(const QString &path, const QString &interface, const QString &name)
    {
        // Properties.Get answers with one variant, which arrives wrapped in a QDBusVariant.
        const QDBusMessage reply
            = call(path, u"org.freedesktop.DBus.Properties"_s, u"Get"_s, { interface, name });
        // When the object does not exist yet, the error reply has no arguments, value(0) is an
        // invalid QVariant and so is the result; the QTRY waits on RSSI use exactly that as "not
        // sighted yet". Compound values stay as QDBusArgument here.
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    // Object path → its interfaces, as bluetoothd lists them.
    BluezDBus::ManagedObjects objects()
    {
        // Filled by streaming the reply through the operator>> that the included BluezDBusTypes
        // header provides for this type.
        BluezDBus::ManagedObjects result;
        // GetManagedObjects on the root path lists every object with all its interfaces and their
        // properties in one reply.
        const QDBusMessage reply
            = call(u"/"_s, u"org.freedesktop.DBus.ObjectManager"_s, u"GetManagedObjects"_s);
        reply.arguments().value(0).value<QDBusArgument>() >> result;
        return result;
    }

    // The path of the first object below `under` that has the interface and
    // property value.
    QString find(const QString &under, const QString &interface, const QString &name, const QVariant &value)
    {
        // Each call fetches a fresh list, so find sees the objects as they are at that moment.
        const BluezDBus::ManagedObjects all = objects();
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            // Appending the slash makes this match only objects below `under`, never `under`
            // itself, and not a sibling whose path merely begins with the same characters.
            if (it.key().path().startsWith(under + u'/') && it->contains(interface)
                && it->value(interface).value(name) == value)
                return it.key().path();
        }
        // An empty path means no object matched; callers test it with isEmpty().
        return {};
    }

    // Used where the blocking call() does not fit: an asynchronous call and the connection of
    // D-Bus signals to slots.
    QDBusConnection connection() const { return QDBusConnection(m_name); }

signals:
    void signalled();

public slots:
    // QDBusConnection::connect can only deliver a D-Bus signal to a slot, and QSignalSpy can only
    // count a Qt signal; this slot turns one into the other, so the spy counts every D-Bus signal
    // connected here.
    void onSignal() { emit signalled(); }

private:
    QString m_name;
};

// The D-Bus signature of a value as it arrived.
QString signatureOf(const QVariant &value)
{
    // Container values such as arrays and dictionaries arrive undemarshalled as a QDBusArgument,
    // whose current signature gives for example "as" or "a{qv}".
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return value.value<QDBusArgument>().currentSignature();
    // Simple values arrive as their Qt type, which maps back to one signature letter: a qint16
    // RSSI gives "n", a quint32 Class gives "u", a QDBusObjectPath gives "o".
    return QString::fromLatin1(QDBusMetaType::typeToSignature(value.metaType()));
}

} // namespace

class TestBluezStandIn : public QObject
{
    Q_OBJECT

private slots:
    void propertiesHaveBluezTypes();
    void aClientsDiscoveryAndLinksEndWhenItLeaves();
    void switchingTheAdapterOffEndsLinksAndDiscovery();
    void bluetoothdRemembersWhatItConnected();
    void aLinkTakesTimeAndKeepsToItsMtu();
    void theDaemonDiesWithoutAWordAndComesBack();
};

void TestBluezStandIn::propertiesHaveBluezTypes()
{
    // One property of one object and the D-Bus signature it must arrive with.
    struct Row
    {
        QString path;
        QString interface;
        QString property;
        QString signature;
    };
    const QList<Row> rows {
        { adapterPath, adapter, u"Address"_s, u"s"_s },
        { adapterPath, adapter, u"Powered"_s, u"b"_s },
        { adapterPath, adapter, u"Discoverable"_s, u"b"_s },
        { adapterPath, adapter, u"Discovering"_s, u"b"_s },
        { amp40Path, device, u"Address"_s, u"s"_s },
        { amp40Path, device, u"Alias"_s, u"s"_s },
        { amp40Path, device, u"Class"_s, u"u"_s },
        { amp40Path, device, u"RSSI"_s, u"n"_s },
        { amp40Path, device, u"UUIDs"_s, u"as"_s },
        { amp40Path, device, u"Adapter"_s, u"o"_s },
        { amp40Path, device, u"Connected"_s, u"b"_s },
        { amp40Path, device, u"ServicesResolved"_s, u"b"_s },
        { amp40Path, device, u"ManufacturerData"_s, u"a{qv}"_s },
        { amp40Path, device, u"ServiceData"_s, u"a{sv}"_s },
    };
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    Client client(standIn.busAddress());
    // The amp's object appears when a discovery sights it.
    QCOMPARE(client.call(adapterPath, adapter, u"StartDiscovery"_s).type(), QDBusMessage::ReplyMessage);
    // The device object exists only once a discovery has sighted the amp, so the properties are
    // read only after its RSSI can be read.
    QTRY_VERIFY_WITH_TIMEOUT(client.property(amp40Path, device, u"RSSI"_s).isValid(), waitMs);

    for (const Row &row : rows) {
        const QString what = row.interface + u'.' + row.property;
        // On failure, the message names interface.property and, for a wrong type, the signature
        // that actually came.
        const QVariant value = client.property(row.path, row.interface, row.property);
        QVERIFY2(value.isValid(), qPrintable(what));
        QVERIFY2(signatureOf(value) == row.signature, qPrintable(what + u" is "_s + signatureOf(value)));
        // Both the adapter's and the device's Address must also be non-empty, not merely strings.
        if (row.property == u"Address"_s)
            QVERIFY2(!value.toString().isEmpty(), qPrintable(what));
    }
    // The device's Adapter property must point back to the very adapter object, not merely carry
    // the right type.
    QCOMPARE(client.property(amp40Path, device, u"Adapter"_s).value<QDBusObjectPath>().path(), adapterPath);
    // stop() gives the exit code in an optional; anything but an engaged 0 fails.
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

void TestBluezStandIn::aClientsDiscoveryAndLinksEndWhenItLeaves()
{
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    // Two clients, so that what one of them did can be seen by the other after it has left.
    Client app(standIn.busAddress());
    Client other(standIn.busAddress());

    // A filter BlueZ does not know fails, as it would fail QtBluetooth's scan.
    const QVariantMap badFilter { { u"Transport"_s, u"radio"_s } };
    QCOMPARE(app.call(adapterPath, adapter, u"SetDiscoveryFilter"_s, { badFilter }).errorName(),
        u"org.bluez.Error.InvalidArguments"_s);
    const QVariantMap leFilter { { u"Transport"_s, u"le"_s } };
    QCOMPARE(app.call(adapterPath, adapter, u"SetDiscoveryFilter"_s, { leFilter }).type(),
        QDBusMessage::ReplyMessage);
    QCOMPARE(app.call(adapterPath, adapter, u"StartDiscovery"_s).type(), QDBusMessage::ReplyMessage);
    // Read without waiting: Discovering is already true when StartDiscovery has replied.
    QCOMPARE(app.property(adapterPath, adapter, u"Discovering"_s).toBool(), true);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp40Path, device, u"RSSI"_s).isValid(), waitMs);
    // Only the client that started a discovery can stop it.
    QCOMPARE(other.call(adapterPath, adapter, u"StopDiscovery"_s).errorName(), u"org.bluez.Error.Failed"_s);

    // The link belongs to app, but its Connected and ServicesResolved are read through other,
    // which shows that device state is shared by every client.
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(other.property(amp40Path, device, u"ServicesResolved"_s).toBool(), waitMs);
    QVERIFY(other.property(amp40Path, device, u"Connected"_s).toBool());

    // Only app's connection goes; nothing calls Disconnect or StopDiscovery.
    app.leave();
    QTRY_VERIFY_WITH_TIMEOUT(!other.property(amp40Path, device, u"Connected"_s).toBool(), waitMs);
    QVERIFY(!other.property(amp40Path, device, u"ServicesResolved"_s).toBool());
    QTRY_VERIFY_WITH_TIMEOUT(!other.property(adapterPath, adapter, u"Discovering"_s).toBool(), waitMs);
    QCOMPARE(standIn.requests(u"C0:FF:EE:00:00:40"_s), QStringList({ u"Connect"_s, u"link dropped"_s }));
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

void TestBluezStandIn::switchingTheAdapterOffEndsLinksAndDiscovery()
{
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    Client app(standIn.busAddress());
    QCOMPARE(app.call(adapterPath, adapter, u"StartDiscovery"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp40Path, device, u"RSSI"_s).isValid(), waitMs);
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp40Path, device, u"ServicesResolved"_s).toBool(), waitMs);

    QVERIFY(standIn.setPowered(false));
    QVERIFY(!app.property(adapterPath, adapter, u"Powered"_s).toBool());
    QVERIFY(!app.property(adapterPath, adapter, u"Discovering"_s).toBool());
    QVERIFY(!app.property(amp40Path, device, u"Connected"_s).toBool());
    // While off, both a Connect and a new discovery are refused with NotReady.
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).errorName(), u"org.bluez.Error.NotReady"_s);
    QCOMPARE(app.call(adapterPath, adapter, u"StartDiscovery"_s).errorName(), u"org.bluez.Error.NotReady"_s);

    QVERIFY(standIn.setPowered(true));
    QVERIFY(app.property(adapterPath, adapter, u"Powered"_s).toBool());
    // After powering on, Connect works with no new discovery, so the device object survived the
    // power cycle.
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp40Path, device, u"ServicesResolved"_s).toBool(), waitMs);
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

void TestBluezStandIn::bluetoothdRemembersWhatItConnected()
{
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    BluezStandInTimings timings;
    // The temporary timing is changed before any client has come; the never-connected amp must
    // then be forgotten within the wait below.
    timings.temporary = 0.3;
    QVERIFY(standIn.setTimings(timings));
    Client app(standIn.busAddress());

    // A fresh bluetoothd knows no amp until a discovery sights it.
    QVERIFY(!app.objects().contains(QDBusObjectPath(amp40Path)));
    QCOMPARE(app.call(adapterPath, adapter, u"StartDiscovery"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp40Path, device, u"RSSI"_s).isValid(), waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp2Path, device, u"RSSI"_s).isValid(), waitMs);
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(app.call(amp40Path, device, u"Disconnect"_s).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(app.call(adapterPath, adapter, u"StopDiscovery"_s).type(), QDBusMessage::ReplyMessage);

    // The amp never connected is forgotten; the one connected stays, its
    // GATT objects too, with no signal strength while nothing scans.
    QTRY_VERIFY_WITH_TIMEOUT(!app.objects().contains(QDBusObjectPath(amp2Path)), waitMs);
    QVERIFY(app.objects().contains(QDBusObjectPath(amp40Path)));
    // No RSSI property at all, not a stale value, once nothing scans.
    QVERIFY(!app.property(amp40Path, device, u"RSSI"_s).isValid());
    QVERIFY(!app.property(amp40Path, device, u"Connected"_s).toBool());
    // find matches only objects below amp40Path, so this finds a characteristic of amp40 itself.
    QVERIFY(
        !app.find(amp40Path, characteristicInterface, u"UUID"_s, u"0000ffc1-0000-1000-8000-00805f9b34fb"_s)
             .isEmpty());

    // Switched off, it is not sighted again; switched on, it is.
    QVERIFY(standIn.switchAmp(amp40, false));
    QCOMPARE(app.call(adapterPath, adapter, u"StartDiscovery"_s).type(), QDBusMessage::ReplyMessage);
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp2Path, device, u"RSSI"_s).isValid(), waitMs);
    // Checked once, just after amp2 has been sighted by the same discovery.
    QVERIFY(!app.property(amp40Path, device, u"RSSI"_s).isValid());
    QVERIFY(standIn.switchAmp(amp40, true));
    // Switched back on, amp40 is sighted again by the discovery that is still running.
    QTRY_VERIFY_WITH_TIMEOUT(app.property(amp40Path, device, u"RSSI"_s).isValid(), waitMs);
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

void TestBluezStandIn::aLinkTakesTimeAndKeepsToItsMtu()
{
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    BluezStandInTimings timings;
    // Only the out-of-range timing changes; it governs the failing connect to amp2 at the end.
    timings.outOfRange = 0.3;
    QVERIFY(standIn.setTimings(timings));
    QVERIFY(standIn.setMtu(amp40, 185));
    // Remembered amps have objects from the start, so Connect works without a discovery.
    QVERIFY(standIn.remember(amp40));
    QVERIFY(standIn.remember(amp2));
    // amp2 is remembered but switched off, so it has an object yet cannot be reached.
    QVERIFY(standIn.switchAmp(amp2, false));
    Client app(standIn.busAddress());

    // Connect answers once the attributes are resolved; meanwhile another
    // Connect is told it is in progress.
    QDBusPendingCall first = app.connection().asyncCall(
        QDBusMessage::createMethodCall(u"org.bluez"_s, amp40Path, device, u"Connect"_s), waitMs);
    // The asynchronous Connect is still pending when this blocking one is sent, so this one is
    // told InProgress.
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).errorName(), u"org.bluez.Error.InProgress"_s);
    // Connect replies only after resolving, so ServicesResolved is already true when the reply
    // arrives.
    first.waitForFinished();
    QVERIFY(!first.isError());
    QVERIFY(app.property(amp40Path, device, u"ServicesResolved"_s).toBool());

    // The link's MTU: writes without response up to MTU - 3.
    const QString write
        = app.find(amp40Path, characteristicInterface, u"UUID"_s, u"0000ffc1-0000-1000-8000-00805f9b34fb"_s);
    QVERIFY(!write.isEmpty());
    QCOMPARE(app.property(write, characteristicInterface, u"MTU"_s).toInt(), 185);
    // The "command" type asks for a write without response, whose largest value is the MTU minus
    // the 3-byte ATT header: 185 - 3 = 182 bytes.
    const QVariantMap command { { u"type"_s, u"command"_s } };
    // One byte over, 183, is refused with Failed.
    QCOMPARE(app.call(write, characteristicInterface, u"WriteValue"_s, { QByteArray(183, 0), command })
                 .errorName(),
        u"org.bluez.Error.Failed"_s);
    QCOMPARE(
        app.call(write, characteristicInterface, u"WriteValue"_s, { QByteArray(182, 0), command }).type(),
        QDBusMessage::ReplyMessage);

    // An amp switched off is out of range: the connect fails after a while.
    const QDBusMessage refused = app.call(amp2Path, device, u"Connect"_s);
    QCOMPARE(refused.errorName(), u"org.bluez.Error.Failed"_s);
    // Both the error name and its message text are checked.
    QCOMPARE(refused.errorMessage(), u"le-connection-abort-by-local"_s);
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

void TestBluezStandIn::theDaemonDiesWithoutAWordAndComesBack()
{
    BluezStandInProcess standIn { QStringLiteral(AMPWRIGHT_BLUEZ_STANDIN) };
    QVERIFY2(standIn.start(), qPrintable(standIn.errorString()));
    // Remembered, so the Connect below needs no discovery.
    QVERIFY(standIn.remember(amp40));
    Client app(standIn.busAddress());
    QCOMPARE(app.call(amp40Path, device, u"Connect"_s).type(), QDBusMessage::ReplyMessage);
    QSignalSpy removed(&app, &Client::signalled);
    // Empty service and path match the signal from any sender and object, so an InterfacesRemoved
    // for any object would count.
    QVERIFY(app.connection().connect(u""_s, u""_s, u"org.freedesktop.DBus.ObjectManager"_s,
        u"InterfacesRemoved"_s, &app, SLOT(onSignal())));
    // Only amp40's property changes count, so changes to other objects cannot spoil the zero
    // below.
    QVERIFY(app.connection().connect(u""_s, amp40Path, u"org.freedesktop.DBus.Properties"_s,
        u"PropertiesChanged"_s, &app, SLOT(onSignal())));
    // The unique name of the daemon as it is now, compared after the restart.
    const QString before = app.connection().interface()->serviceOwner(u"org.bluez"_s);

    // The daemon stops without sending InterfacesRemoved or PropertiesChanged first, so a client
    // sees the change only from the bus.
    QVERIFY(standIn.stopDaemon());
    QTRY_VERIFY_WITH_TIMEOUT(!app.connection().interface()->isServiceRegistered(u"org.bluez"_s), waitMs);
    // Clearing amp40's records while the daemon is down is done through the control, which keeps
    // running.
    QVERIFY(standIn.clearRecords(amp40)); // the control stays
    // Any D-Bus signal already queued is delivered before counting, so a zero means that none
    // came.
    QCoreApplication::processEvents();
    QCOMPARE(removed.size(), 0);

    // Back with a name of its own, it knows the amp, but no link or attribute.
    QVERIFY(standIn.startDaemon());
    QTRY_VERIFY_WITH_TIMEOUT(app.connection().interface()->isServiceRegistered(u"org.bluez"_s), waitMs);
    // A different unique owner tells a watching client that the name now belongs to a new process.
    QVERIFY(app.connection().interface()->serviceOwner(u"org.bluez"_s).value() != before);
    QVERIFY(app.objects().contains(QDBusObjectPath(adapterPath)));
    QVERIFY(!app.property(amp40Path, device, u"Connected"_s).toBool());
    // The restarted daemon still has the amp's device object but no GATT characteristics under it.
    QVERIFY(app.find(amp40Path, characteristicInterface, u"UUID"_s, u"0000ffc1-0000-1000-8000-00805f9b34fb"_s)
                .isEmpty());
    QCOMPARE(standIn.stop(), std::optional<int>(0));
}

QTEST_MAIN(TestBluezStandIn)
#include "tst_bluezstandin.moc"
