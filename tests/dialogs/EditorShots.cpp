// Development tool: pictures of the external editors' list window and its edit window, saved into the folder
// given, for looking at the layout.
//
//   vimbrel_editor_shots <out folder>
#include "dialogs/EditExternal.h"
#include "dialogs/ExternalProg.h"
#include "platform/skin/SkinManager.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QTreeWidget>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    vimbrel::skin::SkinManager manager;
    manager.setActive(true);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);
    // One generic file icon is used for every row.
    const QIcon icon = QFileIconProvider().icon(QFileIconProvider::File);

    TfrmExternalProg list;
    // The three rows carry different parameter forms: a bare placeholder, a quoted one, and one
    // mixed with options and a second path built from placeholders.
    list.SetEditors({ { QStringLiteral("GNU Image Manipulation Program"), QStringLiteral("/usr/bin/gimp"),
                          QStringLiteral(":FullName:"), icon },
        { QStringLiteral("darktable"), QStringLiteral("/usr/bin/darktable"), QStringLiteral("\":FullName:\""), icon },
        { QStringLiteral("Resize for mail"), QStringLiteral("/usr/bin/convert"),
            QStringLiteral(":FullName: -resize 50% :FilePath:small_:FileWithExt:"), icon } });
    list.show();
    // Selects row 1, "darktable", so the picture shows a highlighted row.
    list.lvEditors->setCurrentItem(list.lvEditors->topLevelItem(1));
    bool ok = list.grab().save(out + "/external-editors.png");
    list.EditWindow()->SetValues(
        QStringLiteral("darktable"), QStringLiteral("/usr/bin/darktable"), QStringLiteral("\":FullName:\""), icon);
    list.EditWindow()->show();
    // The save comes before "&& ok", so the second picture is still written when the first one
    // failed.
    ok = list.EditWindow()->grab().save(out + "/external-editor.png") && ok;
    if (!ok) {
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(out));
    }
    // Exits with 1 when either picture could not be written.
    return ok ? 0 : 1;
}
