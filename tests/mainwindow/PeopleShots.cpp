// Development tool: pictures of the people chips in the main window's File Info page for a picture with three
// people (with the pointer over one chip, and without), of the chips of two pictures that share one person, and
// of the people-tag editor with its completion list, saved into the folder given, for looking at the layout.
// Run it with HOME pointed at an empty folder: it creates a catalogue from the template beside it.
//
//   vimbrel_people_shots <out folder>
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileInfo.h"
#include "catalogue/PeopleList.h"
#include "controls/VXMultiItems.h"
#include "core/Helpers.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/PeopleTagEditor.h"
#include "mainwindow/PeopleTags.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

void save(QWidget *widget, const QString &file)
{
    if (!widget->grab().save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
    }
}

// The File Info panel as the user sees it, once the chips have taken the height of their rows.
void saveRightPanel(TfrmDark &dark, const QString &file)
{
    dark.People().miPeopleTags()->LayoutItems();
    dark.People().miPeopleTags()->LayoutItems();
    save(dark.pnlRight, file);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    TfrmSplash splash;
    TfrmSelectBase selectBase;
    // The selection window proposes a new catalogue on a fresh start: taken once it is shown.
    struct TakeProposal : QObject {
        bool eventFilter(QObject *watched, QEvent *event) override
        {
            if (event->type() == QEvent::Show) {
                auto *window = static_cast<TfrmSelectBase *>(watched);
                QTimer::singleShot(0, window, [window] { window->btnOk->click(); });
            }
            return false;
        }
    } takeProposal;
    selectBase.installEventFilter(&takeProposal);
    auto dark = std::make_unique<TfrmDark>(&splash, &selectBase);
    if (dark->StartupStopped()) {
        std::fprintf(stderr, "no catalogue: start-up stopped\n");
        return 1;
    }
    // The data module, as the program makes it second.
    const std::unique_ptr<TdmDark> module
        = OpenCatalogueAtStart(&selectBase, DatabaseFile, QStringLiteral("SYSDBA"), QStringLiteral("masterkey"));
    if (!module) {
        std::fprintf(stderr, "the catalogue cannot be opened\n");
        return 1;
    }
    splash.hide();
    dark->resize(1200, 760);
    dark->show();

    const QString folder = QDir::homePath() + QStringLiteral("/Pictures/party/");
    QDir().mkpath(folder);
    for (const char *name : { "dinner.jpg", "garden.jpg" }) {
        QImage picture(320, 240, QImage::Format_RGB32);
        picture.fill(QColor(90, 120, 160));
        QPainter(&picture).fillRect(60, 60, 200, 120, QColor(220, 180, 90));
        picture.save(folder + QLatin1String(name));
    }
    const int ann = PeopleList.IndexOf(QStringLiteral("Ann Whitfield")) >= 0
        ? PeopleList.IndexOf(QStringLiteral("Ann Whitfield"))
        : AddPerson(QStringLiteral("Ann Whitfield"));
    const int bob = PeopleList.IndexOf(QStringLiteral("Bob")) >= 0 ? PeopleList.IndexOf(QStringLiteral("Bob"))
                                                                   : AddPerson(QStringLiteral("Bob"));
    const int zoe = PeopleList.IndexOf(QStringLiteral("Zoë Ångström")) >= 0
        ? PeopleList.IndexOf(QStringLiteral("Zoë Ångström"))
        : AddPerson(QStringLiteral("Zoë Ångström"));
    if (PeopleList.IndexOf(QStringLiteral("Albert")) < 0) {
        AddPerson(QStringLiteral("Albert"));
    }

    TBrowsingState &state = dark->State();
    QObject::connect(&state, &TBrowsingState::ReportHandled, dark.get(), [&] {
        const TImageFileList &shown = state.ShownFiles();
        const int dinner = shown.IndexOf(folder + QStringLiteral("dinner.jpg"));
        const int garden = shown.IndexOf(folder + QStringLiteral("garden.jpg"));
        if (dinner < 0 || garden < 0) {
            return;
        }
        shown.Objects(dinner)->People = { { ann, 10, 10, 50, 50 }, { bob, 0, 0, 0, 0 }, { zoe, 0, 0, 0, 0 } };
        shown.Objects(garden)->People = { { bob, 0, 0, 0, 0 } };
        dark->aShowFileInfo->trigger();
        vimbrel::imaging::ThumbnailGrid *grid = dark->Browsing->Views().Grid();
        grid->selectAt(dinner, false);
        QTimer::singleShot(300, dark.get(), [&, dinner, garden, grid] {
            saveRightPanel(*dark, out + "/people-chips.png");
            // The pointer over the second chip's delete button.
            vimbrel::controls::TVXMultiItems *chips = dark->People().miPeopleTags();
            const auto &bounds = chips->ItemObject(1).Bounds;
            const QPointF over(
                bounds.Right - 5 + chips->contentsRect().left(), bounds.Top + 10 + chips->contentsRect().top());
            QMouseEvent move(QEvent::MouseMove, over, chips->mapToGlobal(over), Qt::NoButton, {}, {});
            QApplication::sendEvent(chips, &move);
            saveRightPanel(*dark, out + "/people-chips-hover.png");
            grid->selectAt(garden, true);
            saveRightPanel(*dark, out + "/people-chips-mixed.png");
            grid->selectAt(dinner, false);

            TfrmPeopleTagEditor &editor = dark->People().Editor();
            QTimer::singleShot(0, &editor, [&] {
                QTimer::singleShot(200, &editor, [&] {
                    QPlainTextEdit *text = editor.miPeople->TextEditor();
                    text->moveCursor(QTextCursor::End);
                    text->insertPlainText(QStringLiteral(", Al"));
                    QKeyEvent release(QEvent::KeyRelease, Qt::Key_L, Qt::NoModifier, QStringLiteral("l"));
                    QApplication::sendEvent(text, &release);
                    save(&editor, out + "/people-editor.png");
                    editor.btnCancel->click();
                });
            });
            dark->People().aTagPeople->trigger();
            dark->close();
            app.quit();
        });
    });
    dark->Browsing->Folders().SetFolderTreePath(folder);
    app.exec();
    dark.reset(); // writes its records back while the catalogue is open
    return 0;
}
