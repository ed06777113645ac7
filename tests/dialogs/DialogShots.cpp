// Development tool: pictures of the copy window while it copies (detailed and compact), the overwrite prompt,
// the destination window, the progress dialog, the About window and a help page, saved into the folder given, for looking at the layout.
//
//   vimbrel_dialog_shots <out folder> [work folder]
#include "core/Help.h"
#include "core/HelpTopics.h"
#include "dialogs/About.h"
#include "dialogs/CopyForm.h"
#include "dialogs/CopyMoveTo.h"
#include "dialogs/MyMessageForm.h"
#include "dialogs/ShowProgress.h"
#include "platform/skin/SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Grabs the widget as it is painted at this moment. A failed write only prints a message, so the
// remaining pictures are still made.
void save(QWidget *widget, const QString &file)
{
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
}

bool makeFile(const QString &path, qint64 bytes)
{
    QFile file(path);
    // Returns false only when the file cannot be opened.
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    const QByteArray chunk(1 << 20, 'x');
    // Writes 1 MiB chunks of 'x' and cuts the last one to what is left. For example, 40 << 20
    // bytes gives exactly 40 full chunks, and 1 MiB plus 5 bytes gives one full chunk and one of 5
    // bytes.
    for (; bytes > 0; bytes -= chunk.size()) {
        file.write(chunk.constData(), std::min<qint64>(bytes, chunk.size()));
    }
    return true;
}

// Copies the files and grabs the window once the run gauge has passed a third.
void shootCopy(TdrkCopyForm &copy, const QStringList &files, const QString &dest, const QString &picture)
{
    // The list is rebuilt on every call, so entries from an earlier run do not carry over.
    copy.CopyList.clear();
    for (const QString &file : files) {
        copy.CopyList.append({ file, { false, -1 } });
    }
    copy.CopyDestFolder = dest;
    bool taken = false;
    // valueChanged keeps firing while the copy goes on; the taken flag makes only the first value
    // of 35 or more save a picture.
    const auto connection = QObject::connect(copy.gAllFiles, &QProgressBar::valueChanged, &copy, [&](int value) {
        if (!taken && value >= 35) {
            taken = true;
            save(&copy, picture);
        }
    });
    // exec blocks until the copy window closes. The lambda holds references to this call's locals,
    // which stay alive until then.
    copy.exec();
    // Without the disconnect, a later call's gauge would still reach this lambda and its
    // references to locals that no longer exist.
    QObject::disconnect(connection);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vimbrel::skin::SkinManager manager;
    manager.setActive(true);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    // Removes its folder when main returns. It is used only when no work folder is given on the
    // command line.
    QTemporaryDir temporary;
    const QString work = argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path();
    const QString source = work + "/Holiday 2026 on the northern coast/";
    const QString dest = work + "/Backup of the pictures/";
    QDir().mkpath(source);
    QDir().mkpath(dest);
    QStringList files;
    // Six files of 40 << 20 bytes (41,943,040 each), about 240 MiB in all, for the copy runs
    // below.
    for (int i = 0; i < 6; ++i) {
        files << source + QStringLiteral("IMG_20260714_%1.jpg").arg(1200 + i);
        makeFile(files.last(), 40 << 20);
    }

    // The prompt is declared before the copy window, so it is destroyed after the window that
    // points to it.
    TfrmMessage prompt;
    TdrkCopyForm copy;
    copy.Prompt = &prompt;
    // The first click gives the layout saved as copy-details.png; the second click below switches
    // back for copy-compact.png.
    copy.btnHideShow->click();
    shootCopy(copy, files, dest, out + "/copy-details.png");
    // Empties the destination, so the second run meets no files of the same names.
    QDir(dest).removeRecursively();
    QDir().mkpath(dest);
    copy.btnHideShow->click();
    shootCopy(copy, files, dest, out + "/copy-compact.png");

    // The destination still holds the files from the second run. Copying the first file again in
    // Ask mode therefore shows the prompt. The answerer saves it and skips the file, and the copy
    // window's own picture is thrown away.
    copy.SetOverwriteMode(kOverwriteAsk);
    prompt.SetAnswerer([&](TfrmMessage &shown) {
        save(&shown, out + "/prompt.png");
        shown.btnSkip->click();
    });
    shootCopy(copy, files.mid(0, 1), dest, out + "/unused.png");
    QFile::remove(out + "/unused.png");

    QStringList history { dest, source, work };
    TfrmCopyMoveTo destination(history);
    destination.setWindowTitle("Copy images to Folder");
    destination.btnOk->setText("Copy");
    destination.show();
    // Row 1 of the history is the source folder, which is also typed into the edit box.
    destination.lbHistory->setCurrentRow(1);
    destination.deChoose->setText(source);
    save(&destination, out + "/copy-move-to.png");
    destination.hide();

    TfrmProgress progress;
    // The job reports 42 and keeps doing so until it is stopped, so the dialog stays open until
    // Cancel is pressed.
    progress.SetJob([](auto &stop, auto &progressTo) {
        progressTo(42);
        while (!stop()) {
            progressTo(42);
        }
    });
    QObject::connect(progress.gProcess, &QProgressBar::valueChanged, &progress, [&](int value) {
        if (value == 42) {
            // The grab and the cancel are queued, so they run from the event loop after this
            // valueChanged has returned rather than inside it. The progress bar emits only when
            // its value changes, so the repeated 42 triggers this once.
            QMetaObject::invokeMethod(
                &progress,
                [&] {
                    save(&progress, out + "/progress.png");
                    progress.btnCancel->click();
                },
                Qt::QueuedConnection);
        }
    });
    progress.RunModal("Loading", "Reading the folders of the card...");
    TfrmAbout about { TWebAddresses {} };
    about.show();
    // Lets the About window be shown and painted before it is grabbed.
    QApplication::processEvents();
    save(&about, out + "/about.png");
    about.hide();

    // The help pages lie beside the program in the build tree.
    SetHelpFolder(QCoreApplication::applicationDirPath() + "/../bin/help/");
    // When the page cannot be shown, no help picture is made. The text is built from the topic's
    // data and size, so it needs no terminating zero.
    if (ShowHtmlHelp(nullptr,
            QString::fromLatin1(
                HelpTopics::kUserInterface.data(), static_cast<qsizetype>(HelpTopics::kUserInterface.size())))) {
        QApplication::processEvents();
        save(&THelpWindow::instance(), out + "/help.png");
        THelpWindow::instance().hide();
    }
    return 0;
}
