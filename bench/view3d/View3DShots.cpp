// Pictures the 3D view with the detail list under it as a user sees them, for looking at: a folder of
// photograph-like pictures under the dark skin, at rest, in the middle of a scroll, with a picture turned,
// hovered and selected, and while a folder loads. Run under X:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/<preset>/bench/vimbrel_view3d_shots <output folder>
// Writes rest.png, scrolling.png, turned.png, smooth.png and loading.png into the output folder.
#include "View3DWindow.h"
#include "platform/skin/DarkStyle.h"
#include "platform/skin/Theme.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: vimbrel_view3d_shots <output folder>\n");
        return 2;
    }
    vimbrel::skin::installFontSubstitutions();
    app.setStyle(new vimbrel::skin::DarkStyle);
    app.setPalette(vimbrel::skin::darkPalette());
    app.setStyleSheet(vimbrel::skin::darkStyleSheet());
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    benchview3d::Window window(40, QSize(960, 504), 220);
    window.settings.AntialiasingThumbEnabled = false;
    window.settings.AntialiasingTextEnabled = false;
    window.view->ApplySettings();
    if (!window.view->GlAvailable() || !window.open()) {
        return 1;
    }
    TView3D &view = *window.view;
    TGlPanel &panel = *view.Panel();
    TImageFileList &shown = window.browsing->State().ShownFiles();
    for (int i = 0; i < shown.Count(); ++i) {
        TImageFileInfo *record = shown.Objects(i);
        if (!record->IsFolder) {
            record->SetRating(i % 6);
            if (i % 9 == 4) {
                record->Caption = QStringLiteral("Sunset over the bay, with the boats coming home");
            }
        }
    }
    const auto scrollToEnd = [&] {
        while (view.drkAnimTimer->isActive()) {
            view.drkAnimTimerTimer();
        }
    };
    const auto shot = [&](const char *name) {
        panel.update();
        QApplication::processEvents();
        window.widget.grab().save(out + QLatin1Char('/') + QLatin1String(name));
    };
    window.focus(6);
    scrollToEnd();
    view.Scene().PrepareScene();
    shot("rest.png");

    window.focus(9);
    for (int i = 0; i < 9; ++i) {
        view.drkAnimTimerTimer();
    }
    shot("scrolling.png");
    scrollToEnd();

    // The centre picture turned a quarter, hovered and selected.
    view.RotateViewRight();
    for (int i = 0; i < 15; ++i) {
        view.drkTestTimerTimer();
    }
    const QPoint centre(panel.width() / 2, panel.height() / 2);
    QMouseEvent move(QEvent::MouseMove, centre, panel.mapToGlobal(centre), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    shot("turned.png");

    window.settings.AntialiasingThumbEnabled = true;
    window.settings.AntialiasingTextEnabled = true;
    view.ApplySettings();
    shot("smooth.png");

    window.browsing->State().ClearList(true);
    for (int i = 0; i < 6; ++i) {
        view.tmrLoadingTimer();
    }
    shot("loading.png");
    return 0;
}
