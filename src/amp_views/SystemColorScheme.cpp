// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "SystemColorScheme.h"

#include "AmpViewsLogging.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace {

constexpr auto portalService = "org.freedesktop.portal.Desktop";
constexpr auto portalPath = "/org/freedesktop/portal/desktop";
constexpr auto settingsInterface = "org.freedesktop.portal.Settings";
constexpr auto appearanceGroup = "org.freedesktop.appearance";
constexpr auto colorSchemeKey = "color-scheme";

// Unwraps variants nested in variants (as QDBusVariant or as a D-Bus
// argument holding one) down to the value inside.
QVariant unwrapped(QVariant value)
{
    for (int depth = 0; depth < 4; ++depth) {
        if (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>()) {
            value = qvariant_cast<QDBusVariant>(value).variant();
        } else if (value.userType() == qMetaTypeId<QDBusArgument>()) {
            const auto argument = qvariant_cast<QDBusArgument>(value);
            if (argument.currentType() != QDBusArgument::VariantType)
                break;
            QDBusVariant inner;
            argument >> inner;
            value = inner.variant();
        } else {
            break;
        }
    }
    return value;
}

ColorScheme applicationPaletteScheme()
{
    return SystemColorScheme::fromPalette(QGuiApplication::palette());
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject *parent)
    : SystemColorScheme(QDBusConnection::sessionBus(), parent)
{
}

SystemColorScheme::SystemColorScheme(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_palette(applicationPaletteScheme())
    , m_scheme(m_palette)
{
    // The application palette changes with the desktop's theme on some
    // platforms: it decides while the portal does not.
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
    if (!m_bus.isConnected()) {
        qCDebug(lcAmpViews) << "no session bus; the colour scheme follows the palette";
        return;
    }
    listen();
    readPortal();
}

SystemColorScheme::~SystemColorScheme()
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->removeEventFilter(this);
}

void SystemColorScheme::listen()
{
    // The signal is matched by its path, interface, member and namespace,
    // from whichever connection sends it: the rule is on the bus from now on,
    // also while no portal runs, and needs no tracking of the portal's name
    // as it comes and goes.  (QtDBus 6.4 refuses the same connection made by
    // the portal's name, without a word: no rule reached the bus that way.)
    // QtDBus finds the slot's argument types by name: QDBusVariant must be
    // known to the meta-type system by then, or the connection fails without
    // an error (as it did in the application, where nothing else had used
    // the type yet).
    qRegisterMetaType<QDBusVariant>();
    const bool connected
        = m_bus.connect(QString(), QLatin1String(portalPath), QLatin1String(settingsInterface),
            QStringLiteral("SettingChanged"), { QLatin1String(appearanceGroup) }, QString(), this,
            SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    if (!connected)
        qCWarning(lcAmpViews) << "the desktop portal's setting changes cannot be followed:"
                              << m_bus.lastError().message();

    // A portal that starts after the application (or again) is read anew.
    m_portalWatcher = new QDBusServiceWatcher(
        QLatin1String(portalService), m_bus, QDBusServiceWatcher::WatchForRegistration, this);
    connect(m_portalWatcher, &QDBusServiceWatcher::serviceRegistered, this, &SystemColorScheme::readPortal);
}

void SystemColorScheme::readPortal()
{
    QDBusMessage read = QDBusMessage::createMethodCall(QLatin1String(portalService),
        QLatin1String(portalPath), QLatin1String(settingsInterface), QStringLiteral("Read"));
    read << QLatin1String(appearanceGroup) << QLatin1String(colorSchemeKey);
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(read), this);
    const quint64 generation = m_generation;
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, generation](QDBusPendingCallWatcher *finished) { readReplied(finished, generation); });
}

std::optional<ColorScheme> SystemColorScheme::fromPortalValue(const QVariant &value)
{
    const QVariant inner = unwrapped(value);
    switch (inner.typeId()) {
    case QMetaType::UInt:
    case QMetaType::Int:
    case QMetaType::UShort:
    case QMetaType::Short:
    case QMetaType::UChar:
    case QMetaType::ULongLong:
    case QMetaType::LongLong:
        break;
    default:
        return std::nullopt;
    }
    const qlonglong number = inner.toLongLong();
    if (number == 1)
        return ColorScheme::Dark;
    if (number == 2)
        return ColorScheme::Light;
    return std::nullopt;
}

ColorScheme SystemColorScheme::fromPalette(const QPalette &palette)
{
    return palette.color(QPalette::Window).lightness() < 128 ? ColorScheme::Dark : ColorScheme::Light;
}

bool SystemColorScheme::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ApplicationPaletteChange && watched == QCoreApplication::instance()) {
        m_palette = applicationPaletteScheme();
        update();
    }
    return QObject::eventFilter(watched, event);
}

void SystemColorScheme::readReplied(QDBusPendingCallWatcher *watcher, quint64 generation)
{
    watcher->deleteLater();
    const QDBusPendingReply<QVariant> reply = *watcher;
    if (reply.isError()) {
        qCDebug(lcAmpViews) << "the desktop portal gave no colour scheme:" << reply.error().message();
        return;
    }
    // A change told after this Read went out is newer than its answer.
    if (generation != m_generation)
        return;
    setPortalPreference(fromPortalValue(reply.value()));
}

void SystemColorScheme::portalSettingChanged(
    const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group != QLatin1String(appearanceGroup) || key != QLatin1String(colorSchemeKey))
        return;
    ++m_generation;
    setPortalPreference(fromPortalValue(value.variant()));
}

void SystemColorScheme::setPortalPreference(std::optional<ColorScheme> preference)
{
    m_portal = preference;
    update();
}

void SystemColorScheme::update()
{
    const ColorScheme scheme = m_portal.value_or(m_palette);
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    qCInfo(lcAmpViews) << "the appearance is now" << (scheme == ColorScheme::Dark ? "dark" : "light");
    emit colorSchemeChanged();
}
