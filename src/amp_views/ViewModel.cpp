// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "ViewModel.h"

#include "AmpViewsLogging.h"
#include "ViewEnvironment.h"

#include <QQmlEngine>

ViewModel::ViewModel(QObject *parent)
    : QObject(parent)
{
}

void ViewModel::setEnvironment(ViewEnvironment *environment)
{
    if (m_environment == environment)
        return;
    if (m_started) {
        qCWarning(lcAmpViews) << metaObject()->className() << "keeps the environment it started with";
        return;
    }
    m_environment = environment;
    emit environmentChanged();
}

void ViewModel::start(ViewEnvironment &environment)
{
    setEnvironment(&environment);
    startIfReady();
}

void ViewModel::classBegin()
{
    m_building = true;
    // Built by QML: the engine's environment is there before any binding
    // reads a property, so no property ever reads without one.  The view's
    // own `environment` is the same object.
    if (!m_environment)
        m_environment = ViewEnvironment::of(qmlEngine(this));
}

void ViewModel::componentComplete()
{
    m_building = false;
    startIfReady();
}

void ViewModel::startIfReady()
{
    if (m_started || m_building || !m_environment)
        return;
    m_started = true;
    appear();
}
