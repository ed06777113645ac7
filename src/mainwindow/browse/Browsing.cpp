/*
 * Builds and wires the browsing part: one state, the views over it, the four sources that fill it,
 * the 3D thumbnail loader serving the state's loading queue, and the grid's thumbnail store built
 * on that loader's cache. The constructor gives the grid its decoder and idle task, attaches the
 * trees, routes the views' open requests to the folder source, and passes turns and loaded
 * thumbnails on to the views. The destructor tears things down so that each worker stops before
 * anything it reads from or reports to is freed.
 */
#include "mainwindow/browse/Browsing.h"

#include "catalogue/GridThumbs.h"
#include "catalogue/workers/Thumbnails.h"
#include "mainwindow/MainSettings.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/browse/FolderSource.h"
#include "mainwindow/browse/SearchSource.h"
#include "mainwindow/browse/TimeLineSource.h"
#include "platform/imaging/views/ThumbnailGrid.h"

TBrowsing::TBrowsing(const TBrowsingWidgets &widgets, vimbrel::mainwindow::MainSettings &settings, QObject *parent)
    : QObject(parent)
    , m_state(new TBrowsingState(this))
    , m_views(new TBrowseViews(*m_state, settings, widgets.DetailList, this))
    , m_folders(new TFolderSource(*m_state, settings, this))
    , m_albums(new TAlbumSource(*m_state, this))
    , m_timeline(new TTimeLineSource(*m_state, this))
    , m_search(new TSearchSource(*m_state, this))
    , m_thumbnails(new vimbrel::workers::Thumbnails(m_state->LoadingQueue(), m_state->LoadingQueueLock(),
          settings.CashSize, settings.loadingThreadPriority(), this))
    , m_gridThumbs(std::make_shared<TGridThumbs>(m_thumbnails->Cash()))
{
    vimbrel::imaging::ThumbnailGrid *grid = m_views->Grid();
    // Both lambdas capture the shared TGridThumbs by value, so it stays alive while the grid holds
    // them; the idle task flushes what the decodes gathered.
    grid->setDecoder(
        [thumbs = m_gridThumbs](const QString &path, const QSize &box) { return thumbs->Decode(path, box); });
    grid->setLoaderIdleTask([thumbs = m_gridThumbs] { thumbs->Flush(); });
    m_views->SetLoadingLabel(widgets.LoadingLabel);
    m_views->InitThumbView();
    m_folders->AttachTree(widgets.FolderTree);
    connect(m_views, &TBrowseViews::OpenFolderRequested, m_folders, &TFolderSource::SetFolderTreePath);
    connect(m_views, &TBrowseViews::OpenParentRequested, m_folders, &TFolderSource::OpenParentFolder);
    if (widgets.TimeLineTree) {
        m_timeline->AttachTree(widgets.TimeLineTree);
    }
    // Each turned path is looked up in the shown list; a path no longer shown gives -1, which is
    // passed to RefreshRecord as is.
    connect(m_state, &TBrowsingState::RecordsTurned, m_views, [this](const QStringList &paths) {
        for (const QString &path : paths) {
            m_views->RefreshRecord(m_state->ShownFiles().IndexOf(path));
        }
    });
    connect(m_state, &TBrowsingState::LoadingQueued, m_thumbnails, &vimbrel::workers::Thumbnails::Wake);
    // The cache entry's width and height become the record's picture size; a name not shown gives
    // -1, which SetPictureSize ignores as out of range.
    connect(m_thumbnails, &vimbrel::workers::Thumbnails::ThumbnailLoaded, m_views, [this](const QString &name) {
        if (const TBmpCashHandle entry = m_thumbnails->Cash().FindFile(name)) {
            m_views->SetPictureSize(m_state->ShownFiles().IndexOf(name), QSize(entry->Width, entry->Height));
        }
    });
}

TBrowsing::~TBrowsing()
{
    // The sources' workers end before the state and the views they report to.
    m_state->StopWorker();
    // These sources go right after the state's worker has stopped, while the state and views they
    // use still exist.
    delete m_search;
    delete m_timeline;
    delete m_albums;
    // The grid's decodes use the 3D cache's batch of stored thumbnails.
    m_views->Grid()->stopLoading();
    m_gridThumbs->Flush();
    // The loader reads the state's queue.
    delete m_thumbnails;
    // The views and the state go last because the other parts hold references to them; the state
    // goes after the views.
    delete m_folders;
    delete m_views;
    delete m_state;
}

TBrowseSource *TBrowsing::Source(std::uint8_t kind) const
{
    // Kinds other than the four listed give null.
    switch (kind) {
    case TBrowsingState::SourceAlbum:
        return m_albums;
    case TBrowsingState::SourceFolder:
        return m_folders;
    case TBrowsingState::SourceTimeline:
        return m_timeline;
    case TBrowsingState::SourceSearch:
        return m_search;
    default:
        return nullptr;
    }
}

TBrowseSource *TBrowsing::CurrentSource() const
{
    return Source(m_state->SourceKind());
}
