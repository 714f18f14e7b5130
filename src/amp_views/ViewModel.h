// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "ViewEnvironment.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// The base of every view-model: the C++ half of one view, holding the
// environment it was given and everything the view shows as properties.
//
// A view's QML file declares its view-model and gives it the environment
// (and its own inputs); the view-model starts (`appear()`) once QML has set
// them all, and everything it started ends with it when QML destroys it
// with the view.  Built by QML it holds the engine's environment from its
// first moment, so its properties always read through one.  Tests build a
// view-model in C++ and call `start()` with the environment themselves,
// without a window, before reading anything of it.
class ViewModel : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(
        ViewEnvironment *environment READ environment WRITE setEnvironment NOTIFY environmentChanged REQUIRED)

public:
    explicit ViewModel(QObject *parent = nullptr);

    ViewEnvironment *environment() const { return m_environment; }
    // Set once; the view-model starts when it is complete.
    void setEnvironment(ViewEnvironment *environment);

    // For C++ callers: sets the environment and starts at once.
    void start(ViewEnvironment &environment);
    bool isStarted() const { return m_started; }

    void classBegin() override;
    void componentComplete() override;

signals:
    void environmentChanged();

protected:
    // The view came on screen: the environment is there and every input is
    // set.  Connect to the services and start timed tasks here.
    virtual void appear() { }

private:
    void startIfReady();

    QPointer<ViewEnvironment> m_environment;
    bool m_building = false;
    bool m_started = false;
};
