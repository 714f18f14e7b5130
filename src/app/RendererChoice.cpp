// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "RendererChoice.h"

#include "AppLogging.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

using namespace Qt::StringLiterals;

namespace {

const auto overrideVariable = u"AMPWRIGHT_RENDERER"_s;

// Mesa's reading of a yes/no variable: anything else is no.
bool mesaYes(const QString &value)
{
    // Worked example: " Yes " reads as yes, while "2" or "on" read as no.
    const QString v = value.trimmed().toLower();
    return v == u"1"_s || v == u"true"_s || v == u"y"_s || v == u"yes"_s;
}

// Whether the X server on `display` offers DRI3 or DRI2, that is hands a
// GPU to its clients' OpenGL; nothing when it cannot be reached.
std::optional<bool> xServerSharesGpu(const QString &display)
{
    const QByteArray name = display.toLocal8Bit();
    // xcb_connect returns a connection even when it fails, and that connection must still be
    // disconnected.
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return std::nullopt;
    }
    const auto ask = [connection](const char *extension) {
        return xcb_query_extension(connection, uint16_t(std::strlen(extension)), extension);
    };
    // Both queries go out before any reply is read, so one round trip serves the two.
    const xcb_query_extension_cookie_t cookies[] = { ask("DRI3"), ask("DRI2") };
    // Starts as no; a present extension makes it yes, and a reply that does not come makes it
    // unknown for good, since later replies only change a known value: DRI3 present with no DRI2
    // reply ends unknown.
    std::optional<bool> shares = false;
    for (const xcb_query_extension_cookie_t cookie : cookies) {
        xcb_query_extension_reply_t *reply = xcb_query_extension_reply(connection, cookie, nullptr);
        if (!reply)
            shares = std::nullopt;
        else if (shares && reply->present)
            shares = true;
        // A missing reply is a null pointer, which free() accepts.
        std::free(reply);
    }
    xcb_disconnect(connection);
    return shares;
}

} // namespace

RendererChoice::Choice RendererChoice::decide(const Facts &facts)
{
    // The checks run in order of precedence: this application's variable, then Qt's variables,
    // Mesa's, the device files and last the X server.
    const QString wanted = facts.overrideValue.trimmed().toLower();
    if (wanted == u"software"_s)
        return { SceneGraph::Software, overrideVariable + u" asks for the software scene graph"_s };
    if (wanted == u"opengl"_s)
        return { SceneGraph::QtDefault, overrideVariable + u" asks for OpenGL"_s };
    if (facts.qtVariableSet)
        return { SceneGraph::QtDefault, u"Qt's own QT_QUICK_BACKEND or QSG_RHI_BACKEND decides"_s };
    if (facts.mesaForcedToSoftware)
        return { SceneGraph::Software, u"Mesa is told to rasterise in software"_s };
    if (!facts.gpuDevice)
        return { SceneGraph::Software, u"no GPU device: OpenGL would be a software rasteriser"_s };
    // Only a known no picks software: an X server that could not be asked, or one that was not
    // asked, falls through to Qt's default.
    if (facts.displaySharesGpu == false)
        return { SceneGraph::Software,
            u"the X server offers neither DRI3 nor DRI2: OpenGL would be a software rasteriser"_s };
    return { SceneGraph::QtDefault, u"a GPU is there for OpenGL"_s };
}

RendererChoice::Facts RendererChoice::probe(
    const QHash<QString, QString> &environment, const QString &deviceFolder)
{
    Facts facts;
    facts.overrideValue = environment.value(overrideVariable);
    // A variable set to an empty value counts as unset.
    facts.qtVariableSet = !environment.value(u"QT_QUICK_BACKEND"_s).isEmpty()
        || !environment.value(u"QSG_RHI_BACKEND"_s).isEmpty();
    // The driver name is matched exactly after trimming, so case matters here.
    const QString loaderDriver = environment.value(u"MESA_LOADER_DRIVER_OVERRIDE"_s).trimmed();
    facts.mesaForcedToSoftware = mesaYes(environment.value(u"LIBGL_ALWAYS_SOFTWARE"_s))
        || loaderDriver == u"swrast"_s || loaderDriver == u"kms_swrast"_s;
    const QDir dri(deviceFolder + u"/dri"_s);
    // Render nodes under dri, or the nvidiactl device; QDir::System is needed because device nodes
    // are not regular files.
    facts.gpuDevice = !dri.entryList({ u"renderD*"_s }, QDir::System | QDir::Files).isEmpty()
        || QFileInfo::exists(deviceFolder + u"/nvidiactl"_s);
    // The windows open on X when Qt is told so, or when X is the only display.
    const QString platform
        = environment.value(u"QT_QPA_PLATFORM"_s).section(u';', 0, 0).section(u':', 0, 0).trimmed();
    const QString display = environment.value(u"DISPLAY"_s);
    // Only the first platform's name counts: "xcb:option;wayland" gives "xcb".
    const bool onX = !display.isEmpty()
        && (platform == u"xcb"_s
            || (platform.isEmpty() && environment.value(u"WAYLAND_DISPLAY"_s).isEmpty()));
    // Only worth asking when a GPU is there to be shared.
    if (onX && facts.gpuDevice && !facts.mesaForcedToSoftware)
        facts.displaySharesGpu = xServerSharesGpu(display);
    return facts;
}

RendererChoice::Choice RendererChoice::apply(const QHash<QString, QString> &environment)
{
    const Facts facts = probe(environment);
    const QString wanted = facts.overrideValue.trimmed().toLower();
    // An unknown value is warned about here; decide() matches neither word, so the machine's facts
    // decide.
    if (!wanted.isEmpty() && wanted != u"software"_s && wanted != u"opengl"_s)
        qCWarning(lcApp).noquote() << overrideVariable << "is" << facts.overrideValue
                                   << "but takes \"software\" or \"opengl\"; left to the machine";
    const Choice choice = decide(facts);
    // The graphics API takes effect only for windows created after this call, so it must come
    // before the first window.
    if (choice.sceneGraph == SceneGraph::Software)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    // Logged for either choice, with the reason decide() gave.
    qCInfo(lcApp).noquote() << (choice.sceneGraph == SceneGraph::Software ? "software scene graph:"
                                                                          : "Qt's scene graph:")
                            << choice.reason;
    return choice;
}
