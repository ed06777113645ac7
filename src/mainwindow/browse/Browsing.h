#pragma once

#include <QObject>

#include <cstdint>
#include <memory>

class QLabel;
class QTreeView;
class QTreeWidget;
class TAlbumSource;
class TBrowseSource;
class TBrowseViews;
class TBrowsingState;
class TFolderSource;
class TSearchSource;
class TGridThumbs;
class TTimeLineSource;

namespace vimbrel::mainwindow {
struct MainSettings;
}
namespace vimbrel::workers {
class Thumbnails;
}

// The widgets the browsing part works in; the caller lays them out and keeps them.
struct TBrowsingWidgets {
    QTreeView *FolderTree = nullptr;
    QTreeView *DetailList = nullptr;
    // Laid over the grid's host while a list is read; may be null.
    QLabel *LoadingLabel = nullptr;
    // The timeline's tree, which the timeline source fills; may be null.
    QTreeWidget *TimeLineTree = nullptr;
};

// The browsing part of the main window, made and wired in one place for the window, the tests and the benchmarks:
// the browsing state, the presentations that follow it and the sources that fill it. Main thread.
class TBrowsing : public QObject {
    Q_OBJECT
public:
    // settings outlive this object; the grid is made here (Views().Grid()) for the caller to place.
    TBrowsing(const TBrowsingWidgets &widgets, vimbrel::mainwindow::MainSettings &settings, QObject *parent = nullptr);
    ~TBrowsing() override;

    TBrowsingState &State() const { return *m_state; }
    TBrowseViews &Views() const { return *m_views; }
    TFolderSource &Folders() const { return *m_folders; }
    TAlbumSource &Albums() const { return *m_albums; }
    TTimeLineSource &TimeLine() const { return *m_timeline; }
    TSearchSource &Search() const { return *m_search; }
    // The 3D view's thumbnail cache and its loader, which serves the state's loading queue.
    vimbrel::workers::Thumbnails &Thumbs() const { return *m_thumbnails; }
    // The grid's thumbnails, kept and stored; shares the 3D cache's stored thumbnails.
    TGridThumbs &GridThumbs() const { return *m_gridThumbs; }
    // The source of a kind; null for a kind that has none yet.
    TBrowseSource *Source(std::uint8_t kind) const;
    TBrowseSource *CurrentSource() const;

private:
    TBrowsingState *m_state;
    TBrowseViews *m_views;
    TFolderSource *m_folders;
    TAlbumSource *m_albums;
    TTimeLineSource *m_timeline;
    TSearchSource *m_search;
    vimbrel::workers::Thumbnails *m_thumbnails;
    std::shared_ptr<TGridThumbs> m_gridThumbs;
};
