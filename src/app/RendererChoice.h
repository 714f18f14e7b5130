// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>

#include <optional>

// Which of Qt Quick's scene graphs draws the windows.  Where OpenGL would be
// only a software rasteriser (llvmpipe, softpipe, swrast: virtual machines,
// remote desktops, machines without GPU drivers) the software scene graph
// draws the same pictures (no view uses a shader) without loading Mesa and
// LLVM, in far less memory and start-up time; with a GPU, Qt's default
// (OpenGL) stays.
//
// Chosen before the application object exists, from what can be known
// without opening OpenGL (that alone would load the rasteriser):
// - AMPWRIGHT_RENDERER=software or =opengl decides outright;
// - Qt's own QT_QUICK_BACKEND or QSG_RHI_BACKEND leave the choice to Qt;
// - Mesa told to rasterise in software (LIBGL_ALWAYS_SOFTWARE, or a
//   software driver in MESA_LOADER_DRIVER_OVERRIDE) means software;
// - no GPU device (no DRM render node, no NVIDIA device) means software:
//   Mesa has nothing but its rasterisers;
// - an X server that shares no GPU with its clients (neither DRI3 nor DRI2:
//   Xvfb, Xvnc and most remote desktops) means software: Mesa's GLX then
//   falls back to its rasteriser whatever the machine holds.
class RendererChoice
{
public:
    enum class SceneGraph { QtDefault, Software };

    // What the choice is made from.
    struct Facts
    {
        // AMPWRIGHT_RENDERER, as given.
        QString overrideValue;
        // QT_QUICK_BACKEND or QSG_RHI_BACKEND is set.
        bool qtVariableSet = false;
        // Mesa is told to rasterise in software.
        bool mesaForcedToSoftware = false;
        // A DRM render node or an NVIDIA device exists.
        bool gpuDevice = false;
        // The X server the windows will open on offers DRI3 or DRI2; none
        // when the windows do not go to an X server or it cannot be asked.
        std::optional<bool> displaySharesGpu;
    };

    struct Choice
    {
        SceneGraph sceneGraph = SceneGraph::QtDefault;
        // Why, for the log.
        QString reason;
    };

    static Choice decide(const Facts &facts);

    // The facts of this process: its environment, the devices in
    // `deviceFolder`, and the X server it would open its windows on.
    static Facts probe(
        const QHash<QString, QString> &environment, const QString &deviceFolder = QStringLiteral("/dev"));

    // Probes, decides and sets the scene graph of every later window; logs
    // the choice.  Call before the first window is made.
    static Choice apply(const QHash<QString, QString> &environment);
};
