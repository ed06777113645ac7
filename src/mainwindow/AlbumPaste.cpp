/*
 * Adds pasted files to the album currently shown: each file not yet in the source list gets a row
 * in the album through StoreAlbumFiles, a record loaded from that row, and a place in the list.
 * The first failure's text is kept and later files are still tried. After any addition the shown
 * list and views are rebuilt.
 */
#include "mainwindow/AlbumPaste.h"

#include "catalogue/BaseFunc.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"

#include <QFileInfo>

QString PasteIntoAlbum(TBrowsing &browsing, const TCopyList &files)
{
    TBrowsingState &state = browsing.State();
    TAlbumSource &albums = browsing.Albums();
    if (state.SourceKind() != TBrowsingState::SourceAlbum || !albums.HasAlbum()) {
        return {};
    }
    QString failure;
    bool added = false;
    for (const TCopyEntry &file : files) {
        // Files already listed are skipped, so pasting a listed file adds nothing.
        if (state.SourceFiles().IndexOf(file.Path) >= 0) {
            continue;
        }
        const QFileInfo info(file.Path);
        auto record = std::make_unique<TImageFileInfo>();
        record->FileName = info.fileName();
        record->FolderPath = info.absolutePath() + QLatin1Char('/');
        record->FileTypeIndex = GetFileTypeIndex(record->FileName);
        record->RowSpacing = 2.0;
        try {
            // A folder id above 0 from the copy entry spares the catalogue lookup.
            record->CatalogID = file.Item.FolderID > 0 ? file.Item.FolderID : GetCatalogID(record->FolderPath);
            StoreAlbumFiles(record->CatalogID, albums.AlbumID(),
                { { record->FileName, GetUpperExt(record->FileName), GetFileModifiedDate(file.Path), info.size() } },
                false);
            LoadFileRecord(record.get());
        } catch (const std::exception &error) {
            if (failure.isEmpty()) {
                failure = file.Path + QStringLiteral(": ") + QString::fromUtf8(error.what());
            }
            continue;
        }
        // The list takes the record only after every catalogue step succeeded; on a throw the
        // unique_ptr frees it.
        state.SourceFiles().Add(file.Path, record.release());
        added = true;
    }
    if (added) {
        state.RebuildShownFiles();
        TBrowseViews &views = browsing.Views();
        views.RefillThumbs();
        if (state.SceneFilled()) {
            views.FillSceneList();
        }
    }
    return failure;
}
