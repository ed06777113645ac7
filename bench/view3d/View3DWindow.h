#pragma once

// What the 3D view's benchmark and its screenshot tool share: a folder of photograph-like pictures in a fresh
// catalogue, and a window with the 3D view over the detail list, wired as the main window wires them.
#include "../grid/BenchWindow.h"
#include "catalogue/BaseUnit.h"
#include "catalogue/ImageFileList.h"
#include "catalogue/workers/Thumbnails.h"
#include "core/FileTypes.h"
#include "mainwindow/CatalogueFile.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/DetailListModel.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/view3d/Scene3D.h"
#include "mainwindow/view3d/View3D.h"
#include "platform/db/Connection.h"
#include "platform/gl/GlPanel.h"
#include "support/PictureBuilder.h"

#include <QDir>
#include <QSignalSpy>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace benchview3d {

struct Window {
    QTemporaryDir work;
    QString folder;
    std::unique_ptr<TdmDark> module;
    vimbrel::mainwindow::MainSettings settings = vimbrel::mainwindow::MainSettings::defaults(QString());
    QWidget widget;
    QTreeView *tree = new QTreeView;
    QTreeView *list = new QTreeView;
    std::unique_ptr<TBrowsing> browsing;
    std::unique_ptr<TView3D> view;

    // count pictures of 1200 x 800 (every seventh one upright); the panel gets panelSize, the list listHeight.
    Window(int count, const QSize &panelSize, int listHeight)
    {
        vimbrel::db::Connection::ensureLockFolder();
        BuildFileTypes();
        const QString catalogueFile = work.path() + QStringLiteral("/Base.fdb");
        vimbrel::mainwindow::CopyCatalogueTemplate(QStringLiteral(VIMBREL_TEMPLATE), catalogueFile);
        folder = work.path() + QStringLiteral("/Holiday 2026/");
        QDir().mkpath(folder + QStringLiteral("Beach"));
        for (int i = 0; i < count; ++i) {
            const bool portrait = i % 7 == 3;
            vimbrel::test::JpegSpec spec = vimbrel::test::jpegSpec(portrait ? 800 : 1200, portrait ? 1200 : 800);
            spec.image = benchgrid::scenery(spec.width, spec.height, i);
            spec.quality = 85;
            vimbrel::test::writeJpeg(folder + QStringLiteral("DSC_%1.jpg").arg(i + 1000), spec);
        }
        module = std::make_unique<TdmDark>(catalogueFile);
        browsing = std::make_unique<TBrowsing>(TBrowsingWidgets { tree, list, nullptr }, settings);
        browsing->Views().Show3DView();
        view = std::make_unique<TView3D>(*browsing, settings);
        auto *layout = new QVBoxLayout(&widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        view->Widget()->setFixedSize(panelSize);
        layout->addWidget(view->Widget());
        if (listHeight > 0) {
            list->setFixedHeight(listHeight);
            layout->addWidget(list);
        } else {
            list->hide();
        }
        tree->hide();
        layout->addWidget(tree);
        widget.setWindowTitle(QStringLiteral("Vimbrel"));
        widget.show();
    }
    ~Window()
    {
        view.reset();
        browsing.reset();
    }

    // Opens the folder and puts every picture's thumbnail into the cache (the loader stopped), so that every
    // tile shows its picture.
    bool open()
    {
        QSignalSpy arrived(&browsing->State(), &TBrowsingState::ReportHandled);
        browsing->Folders().OpenFolder(folder, {}, true);
        if (!arrived.wait(120000)) {
            std::fprintf(stderr, "the folder did not arrive\n");
            return false;
        }
        browsing->Thumbs().Stop();
        const TImageFileList &shown = browsing->State().ShownFiles();
        for (int i = 0; i < shown.Count(); ++i) {
            if (!shown.Objects(i)->IsFolder) {
                browsing->Thumbs().Cash().SetBitmapToCash(shown.Strings(i));
            }
        }
        return true;
    }

    // Moves the list's focus as the arrows do; the view starts its scroll.
    void focus(int row, bool select = true)
    {
        const QModelIndex item = browsing->Views().ListModel()->index(row, 0);
        list->selectionModel()->setCurrentIndex(item,
            select ? QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows : QItemSelectionModel::NoUpdate);
        list->scrollTo(item);
    }
};

} // namespace benchview3d
