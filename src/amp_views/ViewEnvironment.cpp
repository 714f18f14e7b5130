#include "ViewEnvironment.h"

#include "Beeper.h"

#include <QPointer>
#include <QQmlEngine>

namespace {

// The engine keeps a guarded pointer to its environment under this name.
constexpr auto environmentProperty = "_ampwrightViewEnvironment";

} // namespace

ViewEnvironment::ViewEnvironment(
    ZozavBLEManager &ble, Clock &clock, ObservableSettings &settings, ColorScheme scheme, QObject *parent)
    : QObject(parent)
    , m_ble(ble)
    , m_clock(clock)
    , m_settings(settings)
    , m_theme(&settings, scheme)
    , m_systemBeeper(std::make_unique<Beeper>())
    , m_beeper(m_systemBeeper.get())
{
}

ViewEnvironment::~ViewEnvironment() = default;

void ViewEnvironment::setSelectedTab(SelectedTabKey *tab)
{
    if (tab == m_selectedTab)
        return;
    m_selectedTab = tab;
    emit selectedTabChanged();
}

void ViewEnvironment::setBeeper(Beeper *beeper)
{
    m_beeper = beeper ? beeper : m_systemBeeper.get();
}

void ViewEnvironment::install(QQmlEngine &engine)
{
    engine.setProperty(environmentProperty, QVariant::fromValue(QPointer<ViewEnvironment>(this)));
}

ViewEnvironment *ViewEnvironment::of(const QQmlEngine *engine)
{
    if (!engine)
        return nullptr;
    return engine->property(environmentProperty).value<QPointer<ViewEnvironment>>().data();
}
