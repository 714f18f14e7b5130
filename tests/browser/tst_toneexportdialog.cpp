// SPDX-FileCopyrightText: 2026 The Ampwright developers
// SPDX-License-Identifier: GPL-3.0-or-later

// "Export as JSON"'s save dialog: over the window the export was asked in,
// in the folder the last export of the session went to, else the user's
// documents folder, else the home folder.
#include "ToneExportDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

using namespace Qt::StringLiterals;

namespace {

// A home of the test's own: HOME, and no folders of the desktop's naming
// other than $HOME/Documents.
struct Home
{
    Home()
        : previous { qgetenv("HOME"), qgetenv("XDG_CONFIG_HOME") }
    {
        qputenv("HOME", folder.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", folder.filePath(u".config"_s).toUtf8());
    }
    ~Home()
    {
        qputenv("HOME", previous[0]);
        qputenv("XDG_CONFIG_HOME", previous[1]);
    }
    QString documents() const { return folder.filePath(u"Documents"_s); }

    QTemporaryDir folder;
    QByteArray previous[2];
};

QString canonical(const QString &path)
{
    return QFileInfo(path).canonicalFilePath();
}

} // namespace

class TestToneExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void startFolder_data();
    void startFolder();
    void opensOverTheWindow();
    void opensWhereTheLastExportWent();
};

void TestToneExportDialog::startFolder_data()
{
    QTest::addColumn<QString>("lastUsed");
    QTest::addColumn<bool>("documents");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first export") << QString() << true << u"documents"_s;
    QTest::newRow("first export, no documents folder") << QString() << false << u"home"_s;
    QTest::newRow("the last export's folder") << u"exports"_s << true << u"exports"_s;
    QTest::newRow("the last export's folder, gone") << u"gone"_s << true << u"documents"_s;
    QTest::newRow("a file, not a folder") << u"file.json"_s << false << u"home"_s;
}

void TestToneExportDialog::startFolder()
{
    QFETCH(QString, lastUsed);
    QFETCH(bool, documents);
    QFETCH(QString, expected);
    Home home;
    const QDir root(home.folder.path());
    QVERIFY(root.mkdir(u"exports"_s));
    QFile file(root.filePath(u"file.json"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    if (documents)
        QVERIFY(root.mkdir(u"Documents"_s));
    const QString last = lastUsed.isEmpty() ? QString() : root.filePath(lastUsed);
    const QString wanted = expected == u"documents"_s ? home.documents()
        : expected == u"home"_s                       ? home.folder.path()
                                                      : root.filePath(expected);
    QCOMPARE(canonical(FileToneExportDialog::startFolder(last)), canonical(wanted));
}

// The dialog belongs to the window it was asked from, and opens amid it,
// not amid the screen; in the documents folder, with the name suggested.
void TestToneExportDialog::opensOverTheWindow()
{
    Home home;
    QVERIFY(QDir(home.folder.path()).mkdir(u"Documents"_s));
    QWindow window;
    window.setGeometry(40, 30, 560, 420);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    FileToneExportDialog asked(&window);
    const std::unique_ptr<QFileDialog> dialog = asked.saveDialog(u"Lead.json"_s);
    QVERIFY(dialog->windowHandle());
    QCOMPARE(dialog->windowHandle()->transientParent(), &window);
    QCOMPARE(canonical(dialog->directory().absolutePath()), canonical(home.documents()));
    QCOMPARE(QFileInfo(dialog->selectedFiles().value(0)).fileName(), u"Lead.json"_s);

    dialog->resize(300, 200);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    const QPoint middle = dialog->frameGeometry().center();
    QVERIFY2((middle - window.frameGeometry().center()).manhattanLength() <= 4,
        qPrintable(u"the dialog's middle is at %1,%2"_s.arg(middle.x()).arg(middle.y())));
}

// Accepted in a folder, the next export opens there, for as long as it is
// a folder.
void TestToneExportDialog::opensWhereTheLastExportWent()
{
    Home home;
    QVERIFY(QDir(home.folder.path()).mkdir(u"Documents"_s));
    QTemporaryDir elsewhere;
    const QString chosen = elsewhere.filePath(u"Lead (live).json"_s);
    FileToneExportDialog asked;

    // The user picks a file in another folder and saves.
    QMetaObject::invokeMethod(
        qApp,
        [chosen] {
            auto *shown = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!shown)
                return;
            shown->selectFile(chosen);
            static_cast<QDialog *>(shown)->accept();
        },
        Qt::QueuedConnection);
    QCOMPARE(asked.chooseFile(u"Lead.json"_s), std::optional(chosen));
    QCOMPARE(canonical(asked.saveDialog(u"Rhythm.json"_s)->directory().absolutePath()),
        canonical(elsewhere.path()));
    // Another dialog of the session, too.
    QCOMPARE(canonical(FileToneExportDialog().saveDialog(u"Rhythm.json"_s)->directory().absolutePath()),
        canonical(elsewhere.path()));

    QVERIFY(elsewhere.remove());
    QCOMPARE(canonical(asked.saveDialog(u"Rhythm.json"_s)->directory().absolutePath()),
        canonical(home.documents()));
}

QTEST_MAIN(TestToneExportDialog)
#include "tst_toneexportdialog.moc"
