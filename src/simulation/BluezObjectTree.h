// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "BluezDBusTypes.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

// A tree of D-Bus objects in BlueZ's shape, exported below "/" on one
// connection: each object is a path with interfaces and their properties.
// The tree answers the object manager at "/" (GetManagedObjects,
// InterfacesAdded, InterfacesRemoved), the properties interface of every
// object (Get, GetAll, PropertiesChanged; Set through the property writer)
// and introspection; every other method call goes to the method handler,
// which replies now or later.  Main thread only.
class BluezObjectTree final : public QDBusVirtualObject
{
    Q_OBJECT

public:
    // Takes a method call; false when the method is unknown there.
    using MethodHandler = std::function<bool(const QDBusMessage &call)>;
    // Takes a property write; the D-Bus error name and text to refuse it
    // with, none when it was taken.
    using PropertyWriter = std::function<std::optional<std::pair<QString, QString>>(
        const QString &path, const QString &interface, const QString &name, const QVariant &value)>;

    explicit BluezObjectTree(QDBusConnection connection, QObject *parent = nullptr);
    ~BluezObjectTree() override;

    // Exports the tree at "/" and below.
    bool exportTree();
    // Moves the tree to another connection (the old one can then close):
    // unexported from the old, not yet exported on the new one.
    void setConnection(QDBusConnection connection);
    // Drops every object without a word, as a daemon that dies does.
    void forgetAll() { m_objects.clear(); }
    void setMethodHandler(MethodHandler handler) { m_methodHandler = std::move(handler); }
    void setPropertyWriter(PropertyWriter writer) { m_propertyWriter = std::move(writer); }

    // Adds (or extends) an object and announces it.
    void addObject(const QString &path, const BluezDBus::InterfaceMap &interfaces);
    // Removes the object and every object below it, announcing each.
    void removeObject(const QString &path);
    // Removes every object below the path, announcing each.
    void removeChildren(const QString &path);
    bool contains(const QString &path) const { return m_objects.contains(path); }
    QVariant property(const QString &path, const QString &interface, const QString &name) const;
    // Stores the value and announces it when it differs from the one held
    // (always with `always`: a notification repeats equal bytes).
    void setProperty(const QString &path, const QString &interface, const QString &name,
        const QVariant &value, bool always = false);
    // Takes an optional property away, announcing it as invalidated.
    void removeProperty(const QString &path, const QString &interface, const QString &name);

    // Replies to a call (possibly one taken earlier).
    void reply(const QDBusMessage &call, const QVariantList &arguments = {});
    void replyError(const QDBusMessage &call, const QString &name, const QString &text);

    // QDBusVirtualObject
    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void remove(const QString &path, bool itself);
    void handle(const QDBusMessage &message);
    bool handleProperties(const QDBusMessage &message);

    QDBusConnection m_connection;
    QMap<QString, BluezDBus::InterfaceMap> m_objects;
    MethodHandler m_methodHandler;
    PropertyWriter m_propertyWriter;
    bool m_exported = false;
};
