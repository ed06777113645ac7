// Frame time of the 3D view at 1280 x 800 with nine picture tiles, for each of the four frame variants, and the
// time of one scroll step (the 10 ms tick with its frame) while the view scrolls along a row of pictures. Run under
// X (Mesa's software renderer under Xvfb):
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/<preset>/bench/vimbrel_bench_view3d [runs] [frames]
// Each figure is measured `runs` times (default 5): the median and the spread (lowest to highest) of the runs'
// means are printed. A frame is the scene drawn into the panel's framebuffer and finished (glFinish), with the
// hover picked at the panel's centre as every frame does; Qt's composing of the panel into the window is not in it.
#include "View3DWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <GL/gl.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

struct Figure {
    double median = 0;
    double low = 0;
    double high = 0;
};

Figure summarise(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return { values[values.size() / 2], values.front(), values.back() };
}

double drawFrame(TView3D &view)
{
    TGlPanel &panel = *view.Panel();
    QElapsedTimer clock;
    clock.start();
    panel.makeCurrent();
    panel.SetupViewport();
    view.Scene().DrawScene(1.0, QPoint(panel.width() / 2, panel.height() / 2));
    glFinish();
    panel.doneCurrent();
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(3, std::atoi(argv[1])) : 5;
    const int frames = argc > 2 ? std::max(5, std::atoi(argv[2])) : 30;
    benchview3d::Window window(60, QSize(1280, 800), 0);
    if (!window.view->GlAvailable() || !window.open()) {
        return 1;
    }
    TView3D &view = *window.view;
    TScene3D &scene = view.Scene();
    TGlPanel &panel = *view.Panel();
    panel.grabFramebuffer();
    if (!panel.ContextReady()) {
        std::fprintf(stderr, "no GL context\n");
        return 1;
    }
    const auto scrollToEnd = [&] {
        while (view.drkAnimTimer->isActive()) {
            view.drkAnimTimerTimer();
        }
    };
    window.focus(20);
    scrollToEnd();
    scene.PrepareScene();
    int loaded = 0;
    for (int slot = 1; slot <= TScene3D::kSlotCount; ++slot) {
        loaded += scene.Slot(slot)->FState == 3 ? 1 : 0;
    }
    const char *renderer = nullptr;
    panel.makeCurrent();
    renderer = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
    std::printf("renderer: %s\npanel %dx%d, viewport %dx%d, %d tiles showing pictures, %d runs of %d frames\n\n",
        renderer ? renderer : "?", panel.width(), panel.height(), panel.CurrentViewport().width,
        panel.CurrentViewport().height, loaded, runs, frames);
    panel.doneCurrent();

    struct Variant {
        const char *name;
        bool tiles;
        bool texts;
    };
    const Variant variants[] = { { "plain", false, false }, { "tiles smoothed", true, false },
        { "texts smoothed", false, true }, { "both smoothed", true, true } };
    std::printf("%-16s %12s %22s %8s\n", "frame variant", "median ms", "spread ms", "fps");
    for (const Variant &variant : variants) {
        window.settings.AntialiasingThumbEnabled = variant.tiles;
        window.settings.AntialiasingTextEnabled = variant.texts;
        view.ApplySettings();
        for (int i = 0; i < 5; ++i) {
            drawFrame(view);
        }
        std::vector<double> means;
        for (int run = 0; run < runs; ++run) {
            double total = 0;
            for (int i = 0; i < frames; ++i) {
                total += drawFrame(view);
            }
            means.push_back(total / frames);
        }
        const Figure f = summarise(means);
        std::printf("%-16s %12.2f %10.2f .. %8.2f %8.1f\n", variant.name, f.median, f.low, f.high, 1000.0 / f.median);
    }

    // One scroll step: the 10 ms tick (positions, slots shifted and refilled from the cache) and its frame.
    std::printf("\n%-16s %12s %22s %12s\n", "scroll step", "median ms", "spread ms", "slowest ms");
    int scrolls = 0;
    for (const Variant &variant : { variants[0], variants[3] }) {
        window.settings.AntialiasingThumbEnabled = variant.tiles;
        window.settings.AntialiasingTextEnabled = variant.texts;
        view.ApplySettings();
        std::vector<double> means;
        double slowest = 0;
        for (int run = 0; run < runs; ++run) {
            // Ten files on or back, the way a wheel turn of ten notches scrolls.
            window.focus(scrolls++ % 2 == 0 ? 30 : 20, false);
            double total = 0;
            int ticks = 0;
            while (view.drkAnimTimer->isActive()) {
                QElapsedTimer clock;
                clock.start();
                view.drkAnimTimerTimer();
                const double tick = double(clock.nsecsElapsed()) / 1e6 + drawFrame(view);
                total += tick;
                slowest = std::max(slowest, tick);
                ++ticks;
            }
            means.push_back(total / std::max(ticks, 1));
        }
        const Figure f = summarise(means);
        std::printf("%-16s %12.2f %10.2f .. %8.2f %12.2f\n", variant.name, f.median, f.low, f.high, slowest);
    }
    return 0;
}
