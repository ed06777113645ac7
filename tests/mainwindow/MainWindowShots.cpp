// Development tool: starts the splash, the database-selection window and the main window as the program does on a
// fresh first start and saves a picture of each into the folder given, for looking at the layout.
// Run it with HOME pointed at an empty folder: it creates a catalogue from the template beside it.
#include "catalogue/BaseUnit.h"
#include "core/Helpers.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/FolderSource.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPainter>
#include <QTreeView>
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

// Grabs the selection window once it is shown modally, then chooses its proposal.
class SelectWatcher : public QObject {
public:
    SelectWatcher(TfrmSelectBase *window, QString file)
        : m_window(window)
        , m_file(std::move(file))
    {
        window->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            QTimer::singleShot(300, m_window, [this] {
                save(m_window, m_file);
                m_window->btnOk->click();
            });
        }
        return false;
    }

private:
    TfrmSelectBase *m_window;
    QString m_file;
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath();
    QDir().mkpath(out);

    TfrmSplash splash;
    TfrmSelectBase selectBase;
    SelectWatcher watcher(&selectBase, out + "/select.png");
    QTimer::singleShot(0, &splash, [&] { save(&splash, out + "/splash.png"); });
    auto dark = std::make_unique<TfrmDark>(&splash, &selectBase);
    if (dark->StartupStopped()) {
        std::fprintf(stderr, "no catalogue: start-up stopped\n");
        return 1;
    }
    splash.hide();
    dark->show();
    QTimer::singleShot(800, dark.get(), [&] {
        save(dark.get(), out + "/main.png");
        dark->titleButtonsItems1Click();
        dark->aShowFileInfo->trigger();
        QTimer::singleShot(500, dark.get(), [&] {
            save(dark.get(), out + "/main-3d.png");
            // A folder of pictures in the 3D view, at rest and while it scrolls to another file.
            const QString folder = QDir::homePath() + "/Pictures/Lake/";
            QDir().mkpath(folder);
            for (int i = 0; i < 12; ++i) {
                QImage picture(i % 4 == 1 ? 600 : 900, i % 4 == 1 ? 900 : 600, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv(i * 29 % 360, 120, 200));
                QPainter painter(&picture);
                painter.setBrush(QColor::fromHsv(i * 53 % 360, 160, 120));
                painter.drawEllipse(picture.rect().adjusted(100, 250, -100, 0));
                painter.end();
                picture.save(folder + QStringLiteral("IMG_%1.jpg").arg(4200 + i));
            }
            // The data module the entry point makes after the main window.
            static TdmDark module(DatabaseFile);
            dark->Browsing->Folders().SetFolderTreePath(folder);
            QTimer::singleShot(3000, dark.get(), [&] {
                save(dark.get(), out + "/main-3d-folder.png");
                dark->drkListFiles->setCurrentIndex(dark->drkListFiles->model()->index(6, 0));
                QTimer::singleShot(120, dark.get(), [&] {
                    save(dark.get(), out + "/main-3d-scrolling.png");
                    QTimer::singleShot(1500, dark.get(), [&] {
                        save(dark.get(), out + "/main-3d-moved.png");
                        dark->close();
                        app.quit();
                    });
                });
            });
        });
    });
    app.exec();
    return 0;
}
