// Development tool: a picture of the search window while it searches a folder tree on disk, skinned as the
// program is, saved into the folder given, for looking at the layout.
//
//   vimbrel_search_shots <out folder> <catalogue template>
#include "catalogue/BaseUnit.h"
#include "core/FileTypes.h"
#include "platform/skin/SkinManager.h"
#include "search/ProcessSearch.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char **argv)
{
    // The application object must exist before the skin manager and any widget.
    QApplication app(argc, argv);
    vimbrel::skin::SkinManager manager;
    manager.setActive(true);
    // Exits with 2 when an argument is missing and with 1 when the template cannot be copied.
    if (argc < 3) {
        std::fprintf(stderr, "usage: vimbrel_search_shots <out folder> <catalogue template>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QTemporaryDir temp;
    const QString catalogue = temp.path() + QStringLiteral("/Base.fdb");
    // The search works on a copy inside the temporary folder, so the template is never changed and
    // the copy is removed with `temp` at exit.
    if (!QFile::copy(QString::fromLocal8Bit(argv[2]), catalogue)) {
        std::fprintf(stderr, "no template at %s\n", argv[2]);
        return 1;
    }
    // A copy keeps the source's permissions, so a read-only template would give a read-only
    // catalogue; the owner gets read and write.
    QFile::setPermissions(catalogue, QFile::ReadOwner | QFile::WriteOwner);
    TdmDark module(catalogue);
    BuildFileTypes();
    const QString deep = temp.path() + QStringLiteral("/Pictures/Holidays 2019/Brittany and the coast of Normandy/");
    for (const QString &folder : { temp.path() + QStringLiteral("/Pictures/"), deep }) {
        QDir().mkpath(folder);
        // Forty zero-byte files per folder, named IMG_0000.JPG to IMG_0039.JPG from the four-digit
        // zero-padded number.
        for (int i = 0; i < 40; ++i) {
            QFile file(folder + QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
            file.open(QIODevice::WriteOnly);
        }
    }
    TSearchRequest request;
    request.Folders = { temp.path() + QStringLiteral("/Pictures/") };
    request.SearchInDatabase = false;
    TfrmProcessSearch window;
    // The window is grabbed when progress reaches the long nested folder, so the picture shows a
    // search in progress with a long path; a failed save is only reported.
    QObject::connect(&window, &TfrmProcessSearch::ProgressShown, [&](const QString &place, int) {
        if (place == deep && !window.grab().save(out + QStringLiteral("/search-window.png"))) {
            std::fprintf(stderr, "cannot write into %s\n", qPrintable(out));
        }
    });
    // Returns 0 whether or not the picture was saved.
    window.Execute(request);
    return 0;
}
