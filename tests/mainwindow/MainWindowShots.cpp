// Development tool: starts the splash, the database-selection window and the main window as the program does on a
// fresh first start and saves a picture of each into the folder given, for looking at the layout; then a folder of
// pictures in the 3D view, on the ImageBoard and the deletion question.
// Run it with HOME pointed at an empty folder: it creates a catalogue from the template beside it. A picture named
// after the folder fills the EXIF and IPTC pages, which are saved too.
#include "catalogue/BaseUnit.h"
#include "core/Helpers.h"
#include "mainwindow/Confirm.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/ImageBoard.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"
#include "core/Language.h"
#include "core/UpdateCheck.h"
#include "mainwindow/UpdateButton.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/metadata/MetadataEditors.h"
#include "mainwindow/Splash.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QDir>
#include <QEvent>
#include <QImage>
#include <QPainter>
#include <QTreeView>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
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

// A folder of pictures, all sent to the ImageBoard, one of them unticked; the deletion question; with a picture
// named, its EXIF and IPTC pages. Ends the program.
void shootImageBoard(TfrmDark &dark, const QString &out, QApplication &app, const QString &picture)
{
    const QString folder = QDir::homePath() + "/Pictures/Holiday 2009/";
    QDir().mkpath(folder);
    const QStringList names { "beach.jpg", "harbour at dusk.jpg", "IMG_0042.JPG", "lighthouse.png", "market.jpg",
        "sunset over the bay with a long name.jpg" };
    for (int i = 0; i < names.size(); ++i) {
        QImage image(320, 240, QImage::Format_RGB32);
        image.fill(QColor::fromHsv(i * 55 % 360, 160, 200));
        QPainter(&image).fillRect(40 + i * 20, 60, 120, 90, QColor::fromHsv(i * 55 % 360, 200, 90));
        image.save(folder + names[i]);
    }
    dark.titleButtonsItems0Click();
    dark.Browsing->Folders().SetFolderTreePath(folder);
    QTimer::singleShot(1500, &dark, [&dark, out, &app, picture] {
        dark.Browsing->Views().Grid()->selectAll();
        dark.ImageBoard().CopyToImageBoard();
        dark.lvImageBoard->topLevelItem(2)->setCheckState(0, Qt::Unchecked);
        dark.lvImageBoard->topLevelItem(1)->setSelected(true);
        dark.ShowRightPage(1);
        QTimer::singleShot(500, &dark, [&dark, out, &app, picture] {
            save(&dark, out + "/imageboard.png");
            save(dark.pnlRight, out + "/imageboard-panel.png");
            auto *confirm = new TfrmConfirm(&dark);
            confirm->rbDelOnly->setText("Remove selected file(s) from ImageBoard only");
            confirm->show();
            QTimer::singleShot(300, &dark, [&dark, out, &app, picture, confirm] {
                save(confirm, out + "/confirm.png");
                confirm->close();
                if (!picture.isEmpty()) {
                    dark.MetadataEditors().FillMetadataEditors(picture);
                    dark.pcFileInfo->setTabVisible(1, true);
                    dark.pcFileInfo->setTabVisible(2, true);
                    dark.ShowRightPage(0);
                    dark.pcFileInfo->setCurrentWidget(dark.tsEXIF);
                    save(&dark, out + "/exif.png");
                    dark.pcFileInfo->setCurrentWidget(dark.tsIPTC);
                    save(&dark, out + "/iptc.png");
                }
                dark.close();
                app.quit();
            });
        });
    });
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
    SelectWatcher watcher(&selectBase, out + "/select.png");
    QTimer::singleShot(0, &splash, [&] { save(&splash, out + "/splash.png"); });
    auto dark = std::make_unique<TfrmDark>(&splash, &selectBase);
    if (dark->StartupStopped()) {
        std::fprintf(stderr, "no catalogue: start-up stopped\n");
        return 1;
    }
    // The catalogue, which reading a folder needs.
    const auto module = OpenCatalogueAtStart(&selectBase, DatabaseFile, "SYSDBA", "masterkey");
    splash.hide();
    // The update button; the check at first show finds no service at this local address.
    dark->UpdateButton().SetChecker(new TUpdatingThread(QUrl(QStringLiteral("http://127.0.0.1:9")), dark.get()));
    dark->show();
    QTimer::singleShot(800, dark.get(), [&] {
        save(dark.get(), out + "/main.png");
        // The Filters and Search pages.
        dark->ShowRightPage(2);
        dark->ShowLeftPage(3);
        dark->cbUseFilter->click();
        save(dark.get(), out + "/filter-search.png");
        dark->cbUseFilter->click();
        // A language switched while the window is up: its texts change at once.
        const QString language = out + "/Shots.lng";
        QFile file(language);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("[Options]\nLangDesc=Deutsch\n[Captions]\n0=Ordner\n1=Alben\n2=Dateiinfo\n3=Bildablage\n"
                       "36=Bearbeiten\n39=Ansicht\n43=Hilfe\n623=\xc3\x9c"
                       "bersicht\n1350=Miniaturen\n"
                       "1351=3D-Ansicht\n3000=Zeitleiste\n153=Suche\n110=Filter\n51=Dateiname:\n52=Titel:\n"
                       "53=Bewertung:\n54=Ordner:\n55=Album:\n1400=Personen:\n56=Abmessungen:\n57=Dateidatum:\n"
                       "58=Dateigr\xc3\xb6\xc3\x9f"
                       "e:\n[Strings]\n17=Ordner:\n501=Nach Aktualisierung suchen\n");
            file.close();
        }
        LoadLanguage(language);
        ApplyLanguageToAllForms();
        save(dark.get(), out + "/main-language.png");
        LoadLanguage(QString());
        ApplyLanguageToAllForms();
        dark->titleButtonsItems1Click();
        dark->aShowFileInfo->trigger();
        QTimer::singleShot(500, dark.get(), [&] {
            save(dark.get(), out + "/main-3d.png");
            // A folder of pictures in the 3D view, at rest and while it scrolls to another file.
            const QString lake = QDir::homePath() + "/Pictures/Lake/";
            QDir().mkpath(lake);
            for (int i = 0; i < 12; ++i) {
                QImage picture(i % 4 == 1 ? 600 : 900, i % 4 == 1 ? 900 : 600, QImage::Format_RGB32);
                picture.fill(QColor::fromHsv(i * 29 % 360, 120, 200));
                QPainter painter(&picture);
                painter.setBrush(QColor::fromHsv(i * 53 % 360, 160, 120));
                painter.drawEllipse(picture.rect().adjusted(100, 250, -100, 0));
                painter.end();
                picture.save(lake + QStringLiteral("IMG_%1.jpg").arg(4200 + i));
            }
            dark->Browsing->Folders().SetFolderTreePath(lake);
            QTimer::singleShot(3000, dark.get(), [&] {
                save(dark.get(), out + "/main-3d-folder.png");
                dark->drkListFiles->setCurrentIndex(dark->drkListFiles->model()->index(6, 0));
                QTimer::singleShot(120, dark.get(), [&] {
                    save(dark.get(), out + "/main-3d-scrolling.png");
                    QTimer::singleShot(1500, dark.get(), [&] {
                        save(dark.get(), out + "/main-3d-moved.png");
                        shootImageBoard(*dark, out, app, argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
                    });
                });
            });
        });
    });
    app.exec();
    return 0;
}
