#include "SystemColorScheme.h"

#include "AmpViewsLogging.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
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

} // namespace

SystemColorScheme::SystemColorScheme(QObject *parent)
    : QObject(parent)
    , m_fallback(fromPalette(QGuiApplication::palette()))
    , m_scheme(m_fallback)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCDebug(lcAmpViews) << "no session bus; the colour scheme follows the palette";
        return;
    }
    bus.connect(QLatin1String(portalService), QLatin1String(portalPath), QLatin1String(settingsInterface),
        QStringLiteral("SettingChanged"), this, SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(QLatin1String(portalService),
        QLatin1String(portalPath), QLatin1String(settingsInterface), QStringLiteral("Read"));
    read << QLatin1String(appearanceGroup) << QLatin1String(colorSchemeKey);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &SystemColorScheme::readReplied);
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

void SystemColorScheme::readReplied(QDBusPendingCallWatcher *watcher)
{
    watcher->deleteLater();
    const QDBusPendingReply<QVariant> reply = *watcher;
    if (reply.isError()) {
        qCDebug(lcAmpViews) << "the desktop portal gave no colour scheme:" << reply.error().message();
        return;
    }
    applyPortalValue(reply.value());
}

void SystemColorScheme::portalSettingChanged(
    const QString &group, const QString &key, const QDBusVariant &value)
{
    if (group == QLatin1String(appearanceGroup) && key == QLatin1String(colorSchemeKey))
        applyPortalValue(value.variant());
}

void SystemColorScheme::applyPortalValue(const QVariant &value)
{
    const ColorScheme scheme = fromPortalValue(value).value_or(m_fallback);
    if (scheme == m_scheme)
        return;
    m_scheme = scheme;
    emit colorSchemeChanged();
}
