// Development tool: starts the splash, the database-selection window and the main window as the program does on a
// fresh first start and saves a picture of each into the folder given, for looking at the layout.
// Run it with HOME pointed at an empty folder: it creates a catalogue from the template beside it.
#include "core/Language.h"
#include "core/UpdateCheck.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/UpdateButton.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"

#include <QApplication>
#include <QFile>
#include <QDir>
#include <QEvent>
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
    // The update button; the check at first show finds no service at this local address.
    dark->UpdateButton().SetChecker(new TUpdatingThread(QUrl(QStringLiteral("http://127.0.0.1:9")), dark.get()));
    dark->show();
    QTimer::singleShot(800, dark.get(), [&] {
        save(dark.get(), out + "/main.png");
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
            dark->close();
            app.quit();
        });
    });
    app.exec();
    return 0;
}
