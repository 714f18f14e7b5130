// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The scene graph follows the machine's OpenGL: software where OpenGL would
// be a software rasteriser, Qt's default where a GPU serves it, and the
// override either way.
#include "RendererChoice.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace Qt::StringLiterals;

using Facts = RendererChoice::Facts;
using SceneGraph = RendererChoice::SceneGraph;

// Registers std::optional<bool> with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(std::optional<bool>)

namespace {

// A device folder holding empty files of the names given ("dri/renderD128").
struct DeviceFolder
{
    // Makes each named file's parent folder first (dri for dri/renderD128), then creates the file
    // empty by opening it for writing; the QTemporaryDir removes everything when the DeviceFolder
    // goes.
    explicit DeviceFolder(const QStringList &devices)
    {
        for (const QString &device : devices) {
            QDir(folder.path()).mkpath(QFileInfo(device).path());
            QFile file(folder.filePath(device));
            file.open(QIODevice::WriteOnly);
        }
    }
    QString path() const { return folder.path(); }

    QTemporaryDir folder;
};

// Only the GPU device and the display answer are set; the other Facts fields keep their defaults,
// and nullopt stands for a display that was not asked.
Facts facts(bool gpuDevice, std::optional<bool> displaySharesGpu = std::nullopt)
{
    Facts f;
    f.gpuDevice = gpuDevice;
    f.displaySharesGpu = displaySharesGpu;
    return f;
}

} // namespace

class RendererChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    // With -displayfd 1, Xvfb writes the display number it chose on standard output, and that line
    // becomes ":N". Without Xvfb, m_display stays empty and the X server test skips itself.
    void initTestCase()
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_s);
        if (xvfb.isEmpty())
            return;
        m_server.start(
            xvfb, { u"-displayfd"_s, u"1"_s, u"-nolisten"_s, u"tcp"_s, u"-screen"_s, u"0"_s, u"64x64x24"_s });
        QVERIFY(m_server.waitForStarted());
        // Waits up to ten seconds for the number to be written.
        QTRY_VERIFY_WITH_TIMEOUT(m_server.canReadLine(), 10000);
        m_display = u":"_s + QString::fromLatin1(m_server.readLine().trimmed());
    }

    void cleanupTestCase()
    {
        m_server.terminate();
        m_server.waitForFinished();
    }

    void followsTheRasteriserAndTheOverride_data()
    {
        QTest::addColumn<Facts>("facts");
        QTest::addColumn<SceneGraph>("expected");

        // Changes a copy, so each row starts from the unchanged gpuOnX or noGpu.
        const auto with = [](Facts f, auto change) {
            change(f);
            return f;
        };
        const Facts gpuOnX = facts(true, true);
        const Facts noGpu = facts(false);

        // Read together, the rows rank the inputs: a recognised override wins over everything,
        // then Qt's own variable leaves Qt's default, and only then do the machine facts decide.
        // Those give software when there is no GPU device, when the display answers that it does
        // not share the GPU, or when Mesa is forced to software.
        QTest::newRow("no GPU device: only a rasteriser") << noGpu << SceneGraph::Software;
        QTest::newRow("a GPU shared by the X server") << gpuOnX << SceneGraph::QtDefault;
        QTest::newRow("a GPU, not on X") << facts(true) << SceneGraph::QtDefault;
        QTest::newRow("a GPU behind an X server without DRI (Xvfb, Xvnc)")
            << facts(true, false) << SceneGraph::Software;
        QTest::newRow("Mesa told to rasterise in software")
            << with(gpuOnX, [](Facts &f) { f.mesaForcedToSoftware = true; }) << SceneGraph::Software;
        QTest::newRow("override: software on a GPU")
            << with(gpuOnX, [](Facts &f) { f.overrideValue = u"software"_s; }) << SceneGraph::Software;
        // The override is matched after trimming and regardless of case, so " OpenGL " counts as
        // opengl.
        QTest::newRow("override: OpenGL on a rasteriser")
            << with(noGpu, [](Facts &f) { f.overrideValue = u" OpenGL "_s; }) << SceneGraph::QtDefault;
        QTest::newRow("override: OpenGL where Mesa is told software") << with(gpuOnX, [](Facts &f) {
            f.overrideValue = u"opengl"_s;
            f.mesaForcedToSoftware = true;
        }) << SceneGraph::QtDefault;
        QTest::newRow("an unknown override is ignored")
            << with(noGpu, [](Facts &f) { f.overrideValue = u"vulkan"_s; }) << SceneGraph::Software;
        QTest::newRow("Qt's own variable leaves the choice to Qt")
            << with(noGpu, [](Facts &f) { f.qtVariableSet = true; }) << SceneGraph::QtDefault;
        QTest::newRow("the override before Qt's variable") << with(gpuOnX, [](Facts &f) {
            f.qtVariableSet = true;
            f.overrideValue = u"software"_s;
        }) << SceneGraph::Software;
    }

    void followsTheRasteriserAndTheOverride()
    {
        QFETCH(Facts, facts);
        QFETCH(SceneGraph, expected);
        const RendererChoice::Choice choice = RendererChoice::decide(facts);
        QCOMPARE(choice.sceneGraph, expected);
        // Every choice, whichever rule made it, must carry a reason.
        QVERIFY(!choice.reason.isEmpty());
    }

    void probesTheEnvironmentAndTheDevices_data()
    {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("gpuDevice");
        QTest::addColumn<bool>("mesaForcedToSoftware");
        QTest::addColumn<bool>("qtVariableSet");

        const QStringList none;
        // A card node beside a render node; the render node is what counts as a GPU, since card0
        // alone gives false below.
        const QStringList render { u"dri/card0"_s, u"dri/renderD128"_s };
        QTest::newRow("no devices") << none << none << false << false << false;
        QTest::newRow("a render node") << render << none << true << false << false;
        QTest::newRow("a display without a render node (simpledrm)")
            << QStringList { u"dri/card0"_s } << none << false << false << false;
        // These device files count as a GPU without any dri folder.
        QTest::newRow("NVIDIA's driver")
            << QStringList { u"nvidiactl"_s, u"nvidia0"_s } << none << true << false << false;
        // Only values meaning on force Mesa to software: "1" and "true" do, "0" does not; likewise
        // the loader override counts for kms_swrast but not for a hardware driver name.
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=1")
            << render << QStringList { u"LIBGL_ALWAYS_SOFTWARE=1"_s } << true << true << false;
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=true")
            << render << QStringList { u"LIBGL_ALWAYS_SOFTWARE=true"_s } << true << true << false;
        QTest::newRow("LIBGL_ALWAYS_SOFTWARE=0")
            << render << QStringList { u"LIBGL_ALWAYS_SOFTWARE=0"_s } << true << false << false;
        QTest::newRow("Mesa's loader told kms_swrast")
            << render << QStringList { u"MESA_LOADER_DRIVER_OVERRIDE=kms_swrast"_s } << true << true << false;
        QTest::newRow("Mesa's loader told iris")
            << render << QStringList { u"MESA_LOADER_DRIVER_OVERRIDE=iris"_s } << true << false << false;
        // Either Qt variable, whatever its value, sets qtVariableSet, and neither counts as a GPU.
        QTest::newRow("QT_QUICK_BACKEND")
            << none << QStringList { u"QT_QUICK_BACKEND=software"_s } << false << false << true;
        QTest::newRow("QSG_RHI_BACKEND")
            << none << QStringList { u"QSG_RHI_BACKEND=opengl"_s } << false << false << true;
    }

    void probesTheEnvironmentAndTheDevices()
    {
        QFETCH(QStringList, devices);
        QFETCH(QStringList, environment);
        QFETCH(bool, gpuDevice);
        QFETCH(bool, mesaForcedToSoftware);
        QFETCH(bool, qtVariableSet);

        const DeviceFolder dev(devices);
        // Every row also sets the override, checked below to come through as given whatever else
        // the environment holds.
        QHash<QString, QString> variables { { u"AMPWRIGHT_RENDERER"_s, u"software"_s } };
        for (const QString &variable : environment)
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        const Facts facts = RendererChoice::probe(variables, dev.path());
        QCOMPARE(facts.overrideValue, u"software"_s);
        QCOMPARE(facts.gpuDevice, gpuDevice);
        QCOMPARE(facts.mesaForcedToSoftware, mesaForcedToSoftware);
        QCOMPARE(facts.qtVariableSet, qtVariableSet);
        // No display to ask in any of these.
        QCOMPARE(facts.displaySharesGpu, std::nullopt);
    }

    // A real X server without DRI (Xvfb, as most remote desktops are): where
    // the windows go to it, its clients' OpenGL can only be a rasteriser,
    // GPU or not.  It is asked only then, and only when a GPU is there.
    void asksTheXServerWhereTheWindowsGo_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<bool>("asked");

        // %1 becomes the Xvfb display name when the rows are read.
        QTest::newRow("X, no platform named") << QStringList { u"DISPLAY=%1"_s } << true;
        QTest::newRow("X named") << QStringList { u"DISPLAY=%1"_s, u"QT_QPA_PLATFORM=xcb"_s } << true;
        // A platform value that starts with xcb and carries options still counts as X.
        QTest::newRow("X named with options")
            << QStringList { u"DISPLAY=%1"_s, u"QT_QPA_PLATFORM=xcb:nograb;wayland"_s } << true;
        // In this row and the next three, the windows do not go to X, or Mesa is already software,
        // so the server is not asked.
        QTest::newRow("Wayland beside X")
            << QStringList { u"DISPLAY=%1"_s, u"WAYLAND_DISPLAY=wayland-0"_s } << false;
        QTest::newRow("offscreen") << QStringList { u"DISPLAY=%1"_s, u"QT_QPA_PLATFORM=offscreen"_s }
                                   << false;
        QTest::newRow("Mesa told software already")
            << QStringList { u"DISPLAY=%1"_s, u"LIBGL_ALWAYS_SOFTWARE=1"_s } << false;
        QTest::newRow("no display") << QStringList {} << false;
    }

    void asksTheXServerWhereTheWindowsGo()
    {
        QFETCH(QStringList, environment);
        QFETCH(bool, asked);
        if (m_display.isEmpty())
            QSKIP("Xvfb is not installed");
        QHash<QString, QString> variables;
        // Taken by value, so arg fills in the display name in the copy.
        for (QString variable : environment) {
            if (variable.contains(u"%1"_s))
                variable = variable.arg(m_display);
            variables.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
        }

        // A render node is present, so the GPU needed for asking is there in every row.
        const DeviceFolder gpu({ u"dri/renderD128"_s });
        const Facts facts = RendererChoice::probe(variables, gpu.path());
        // Xvfb has no DRI, so when asked its answer is false; when not asked the field stays
        // nullopt.
        QCOMPARE(facts.displaySharesGpu, asked ? std::optional(false) : std::nullopt);
        // Software follows from the false answer, or in the Mesa row from the forced flag; every
        // other row keeps Qt's default.
        QCOMPARE(RendererChoice::decide(facts).sceneGraph,
            asked || facts.mesaForcedToSoftware ? SceneGraph::Software : SceneGraph::QtDefault);

        // Without a GPU there is nothing to share: never asked.
        const DeviceFolder bare({});
        QCOMPARE(RendererChoice::probe(variables, bare.path()).displaySharesGpu, std::nullopt);
    }

    // An X server that cannot be reached tells nothing; the GPU keeps Qt's
    // default.
    void anUnreachableXServerTellsNothing()
    {
        const DeviceFolder gpu({ u"dri/renderD128"_s });
        // Probing an X server that does not answer gives nullopt, the same as not asking, so
        // decide goes by the GPU alone.
        const Facts facts = RendererChoice::probe(
            { { u"DISPLAY"_s, u":987"_s }, { u"QT_QPA_PLATFORM"_s, u"xcb"_s } }, gpu.path());
        QCOMPARE(facts.displaySharesGpu, std::nullopt);
        QCOMPARE(RendererChoice::decide(facts).sceneGraph, SceneGraph::QtDefault);
    }

    // The choice reaches every later window.
    void applyingSetsTheSceneGraph()
    {
        // Each apply returns its choice and sets the scene graph backend for the whole process:
        // the opengl override leaves it unset, which is Qt's default, and the software override
        // sets "software". The order matters, since the backend stays set after the second call.
        QCOMPARE(RendererChoice::apply({ { u"AMPWRIGHT_RENDERER"_s, u"opengl"_s } }).sceneGraph,
            SceneGraph::QtDefault);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), QString());
        QCOMPARE(RendererChoice::apply({ { u"AMPWRIGHT_RENDERER"_s, u"software"_s } }).sceneGraph,
            SceneGraph::Software);
        QCOMPARE(QQuickWindow::sceneGraphBackend(), u"software"_s);
    }

private:
    // A virtual X server (no DRI), and its display name.
    QProcess m_server;
    // Empty when Xvfb is not installed; otherwise ":" and the number Xvfb reported.
    QString m_display;
};

// Runs with a core application and no GUI; the tests only read the static scene graph backend and
// create no windows.
QTEST_GUILESS_MAIN(RendererChoiceTest)
#include "tst_rendererchoice.moc"
