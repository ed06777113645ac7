#pragma once

// What the grid benchmark and the screenshot tool share: photograph-like pictures, and the window's lists,
// views and folder source wired as the main window wires them.
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QColor>
#include <QImage>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTreeView>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace benchgrid {

// A landscape: sky, sun, horizon and a few hills, different for every seed.
inline QImage scenery(int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0, QColor::fromHsv((seed * 37) % 360, 110, 235));
    sky.setColorAt(0.55, QColor::fromHsv((seed * 37 + 30) % 360, 50, 250));
    sky.setColorAt(0.56, QColor::fromHsv((seed * 71) % 360, 120, 120));
    sky.setColorAt(1, QColor::fromHsv((seed * 71 + 20) % 360, 150, 60));
    painter.fillRect(image.rect(), sky);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 240, 200));
    painter.drawEllipse(QPoint(width * ((seed * 13) % 80 + 10) / 100, height / 5), height / 12, height / 12);
    for (int i = 0; i < 5; ++i) {
        const int x = (seed * 97 + i * 211) % width;
        const int y = height * 55 / 100 + (seed * 31 + i * 71) % (height / 3);
        const int r = height / 8 + (i * 53 + seed) % (height / 6);
        painter.setBrush(QColor::fromHsv((seed * 17 + i * 50) % 360, 140, 90 + i * 25));
        painter.drawEllipse(QPoint(x, y), r, r / 2);
    }
    return image;
}

// The main window's browsing part, made by its own factory, with the grid (shown) and the detail list (hidden) in
// one window.
struct Window {
    vimbrel::mainwindow::MainSettings settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QWidget widget;
    QTreeView *tree = new QTreeView;
    QTreeView *list = new QTreeView;
    std::unique_ptr<TBrowsing> browsing;
    TBrowsingState *state = nullptr;
    TBrowseViews *views = nullptr;
    TFolderSource *folder = nullptr;

    explicit Window(const QSize &size)
    {
        settings.ThumbSize = 120;
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *loading = new QLabel;
        browsing = std::make_unique<TBrowsing>(TBrowsingWidgets { tree, list, loading }, settings);
        state = &browsing->State();
        views = &browsing->Views();
        folder = &browsing->Folders();
        layout->addWidget(views->Grid());
        layout->addWidget(list);
        layout->addWidget(tree);
        loading->setParent(views->Grid());
        views->SetLoadingLabel(loading);
        list->hide();
        tree->hide();
        widget.setWindowTitle(QStringLiteral("Vimbrel"));
        widget.resize(size);
        widget.show();
    }
    ~Window() { browsing.reset(); }
};

} // namespace benchgrid
