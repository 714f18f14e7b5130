// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The stand-in's control object: what tests and developers do to the radio,
// the daemon and the amps from outside.  Methods (D-Bus signatures):
//   SetPowered(b)  PlugInAdapter()  RemoveAdapter()  StopDaemon()  StartDaemon()
//   SetTimings(d sighting, d connect, d resolve, d outOfRange, d temporary)
//   Amps() -> as
//   SwitchAmp(s address, b on)  Remember(s address)  SetMtu(s address, i mtu)
//   LateAttributes(s address, d delay)  (a negative delay ends it)
//   LateAttributes(s address, d delay, i links)  (on the next links only)
//   RefuseWrites(s address, i count)  (write commands; count -1: for good)
//   DropLink(s address)  RefuseConnects(s address, i count)
//   RefuseConnectsWith(s address, i count, s error, s text)  (count -1: for good)
//   AddFault(s address, s kind, s direction, i cmd, i sub, i skip, i count, d delay)
//       kind: lose, delay, duplicate, corrupt, reorder; direction: to-app, to-amp;
//       cmd and sub -1 match every message (see SimulatedFault)
//   CurrentTone(s address) -> s (tone JSON)  SerialNumber(s address) -> s
//   Requests(s address) -> as  Issues(s address) -> as  ClearRecords(s address)
#include "BluezObjectTree.h"
#include "BluezStandIn.h"
#include "SimulatedAmp.h"
#include "SimulatedFault.h"

#include <functional>

namespace {

const QString unknownDeviceError = QStringLiteral("app.ampwright.Error.UnknownDevice");
const QString invalidArgumentsError = QStringLiteral("app.ampwright.Error.InvalidArguments");

std::optional<SimulatedFault::Kind> faultKind(const QString &text)
{
    static const QList<std::pair<QString, SimulatedFault::Kind>> kinds {
        { QStringLiteral("lose"), SimulatedFault::Kind::lose },
        { QStringLiteral("delay"), SimulatedFault::Kind::delay },
        { QStringLiteral("duplicate"), SimulatedFault::Kind::duplicate },
        { QStringLiteral("corrupt"), SimulatedFault::Kind::corrupt },
        { QStringLiteral("reorder"), SimulatedFault::Kind::reorder },
    };
    for (const auto &[name, kind] : kinds) {
        if (name == text)
            return kind;
    }
    return std::nullopt;
}

std::optional<SimulatedFault::Direction> faultDirection(const QString &text)
{
    if (text == QLatin1String("to-app"))
        return SimulatedFault::Direction::toApp;
    if (text == QLatin1String("to-amp"))
        return SimulatedFault::Direction::toAmp;
    return std::nullopt;
}

// A byte given as -1 matches every value.
std::optional<quint8> anyByte(int value)
{
    if (value < 0 || value > 0xFF)
        return std::nullopt;
    return quint8(value);
}

} // namespace

void BluezStandIn::handleControlCall(const QDBusMessage &call)
{
    const QString member = call.member();
    const QVariantList arguments = call.arguments();
    const QString signature = call.signature();
    BluezObjectTree &tree = *m_controlTree;

    if (member == QLatin1String("SetPowered") && signature == QLatin1String("b")) {
        setPowered(arguments.at(0).toBool());
        tree.reply(call);
        return;
    }
    const QList<std::pair<QLatin1String, std::function<void()>>> plain {
        { QLatin1String("PlugInAdapter"), [this] { plugInAdapter(); } },
        { QLatin1String("RemoveAdapter"), [this] { removeAdapter(); } },
        { QLatin1String("StopDaemon"), [this] { stopDaemon(); } },
    };
    for (const auto &[name, action] : plain) {
        if (member == name && signature.isEmpty()) {
            action();
            tree.reply(call);
            return;
        }
    }
    if (member == QLatin1String("StartDaemon") && signature.isEmpty()) {
        if (startDaemon())
            tree.reply(call);
        else
            tree.replyError(call, QStringLiteral("org.freedesktop.DBus.Error.Failed"), m_error);
        return;
    }
    if (member == QLatin1String("SetTimings") && signature == QLatin1String("ddddd")) {
        m_timings = { arguments.at(0).toDouble(), arguments.at(1).toDouble(), arguments.at(2).toDouble(),
            arguments.at(3).toDouble(), arguments.at(4).toDouble() };
        tree.reply(call);
        return;
    }
    if (member == QLatin1String("Amps") && signature.isEmpty()) {
        QStringList amps;
        for (const Amp &amp : defaultAmps())
            amps.append(amp.address + QLatin1Char(' ') + amp.name);
        tree.reply(call, { amps });
        return;
    }

    // Everything else names an amp by its address first.
    BluezStandInDevice *target
        = signature.startsWith(QLatin1Char('s')) ? device(arguments.at(0).toString()) : nullptr;
    if (!target) {
        tree.replyError(call, unknownDeviceError,
            QStringLiteral("No amp %1 (or no method %2(%3))")
                .arg(arguments.value(0).toString(), member, signature));
        return;
    }
    if (!handleDeviceControl(call, *target))
        tree.replyError(call, QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"),
            QStringLiteral("No method %1(%2)").arg(member, signature));
}

bool BluezStandIn::handleDeviceControl(const QDBusMessage &call, BluezStandInDevice &device)
{
    const QString member = call.member();
    const QVariantList arguments = call.arguments();
    const QString signature = call.signature();
    BluezObjectTree &tree = *m_controlTree;
    BluezStandInDevice *target = &device;

    if (member == QLatin1String("DropLink") && signature == QLatin1String("s")) {
        target->dropLink();
        tree.reply(call);
    } else if (member == QLatin1String("RefuseConnects") && signature == QLatin1String("si")) {
        // What bluetoothd answers when the amp did not answer in time.
        target->refuseConnects(arguments.at(1).toInt(), QStringLiteral("org.bluez.Error.Failed"),
            QStringLiteral("le-connection-abort-by-local"));
        tree.reply(call);
    } else if (member == QLatin1String("RefuseConnectsWith") && signature == QLatin1String("siss")) {
        target->refuseConnects(
            arguments.at(1).toInt(), arguments.at(2).toString(), arguments.at(3).toString());
        tree.reply(call);
    } else if (member == QLatin1String("SwitchAmp") && signature == QLatin1String("sb")) {
        switchAmp(*target, arguments.at(1).toBool());
        tree.reply(call);
    } else if (member == QLatin1String("Remember") && signature == QLatin1String("s")) {
        remember(*target);
        tree.reply(call);
    } else if (member == QLatin1String("SetMtu") && signature == QLatin1String("si")) {
        target->setAmpMtu(arguments.at(1).toInt());
        tree.reply(call);
    } else if (member == QLatin1String("LateAttributes") && signature == QLatin1String("sd")) {
        target->setLateAttributes(arguments.at(1).toDouble());
        tree.reply(call);
    } else if (member == QLatin1String("LateAttributes") && signature == QLatin1String("sdi")) {
        target->setLateAttributes(arguments.at(1).toDouble(), arguments.at(2).toInt());
        tree.reply(call);
    } else if (member == QLatin1String("RefuseWrites") && signature == QLatin1String("si")) {
        target->refuseWrites(arguments.at(1).toInt());
        tree.reply(call);
    } else if (member == QLatin1String("AddFault") && signature == QLatin1String("sssiiiid")) {
        const auto kind = faultKind(arguments.at(1).toString());
        const auto direction = faultDirection(arguments.at(2).toString());
        if (!kind || !direction) {
            tree.replyError(call, invalidArgumentsError,
                QStringLiteral("A fault is lose, delay, duplicate, corrupt or reorder, to-app or to-amp"));
            return true;
        }
        SimulatedFault fault;
        fault.kind = *kind;
        fault.direction = *direction;
        fault.cmd = anyByte(arguments.at(3).toInt());
        fault.sub = anyByte(arguments.at(4).toInt());
        fault.skip = arguments.at(5).toInt();
        fault.count = arguments.at(6).toInt();
        fault.delay = arguments.at(7).toDouble();
        target->amp().faults().add(fault);
        tree.reply(call);
    } else if (member == QLatin1String("CurrentTone") && signature == QLatin1String("s")) {
        const QByteArray json = target->amp().currentTone().toJson().valueOr(QByteArray());
        tree.reply(call, { QString::fromUtf8(json) });
    } else if (member == QLatin1String("SerialNumber") && signature == QLatin1String("s")) {
        tree.reply(call, { target->amp().serialNumber() });
    } else if (member == QLatin1String("Issues") && signature == QLatin1String("s")) {
        tree.reply(call, { target->issues() });
    } else if (member == QLatin1String("Requests") && signature == QLatin1String("s")) {
        tree.reply(call, { target->requests() });
    } else if (member == QLatin1String("ClearRecords") && signature == QLatin1String("s")) {
        target->clearRecords();
        tree.reply(call);
    } else {
        return false;
    }
    return true;
}
