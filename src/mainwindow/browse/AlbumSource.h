#pragma once

#include "core/HistoryList.h"
#include "mainwindow/browse/DbRequestSource.h"

#include <cstdint>
#include <map>
#include <vector>

// The album source: an album chosen (by the album tree, the stored selection or the history) becomes the list
// shown, read from the catalogue by a database request, and enters the album history. Main thread.
class TAlbumSource : public TDbRequestSource {
    Q_OBJECT
public:
    explicit TAlbumSource(TBrowsingState &state, QObject *parent = nullptr);
    ~TAlbumSource() override;

    std::uint8_t Kind() const override;
    // The album chosen last is read again; nothing before an album was chosen.
    void Open() override;
    // The album shown is read again; nothing when the source is not shown.
    void Refresh() override;
    // The album's path: its names from the top down joined by "\"; empty before an album was chosen.
    QString Caption() const override;
    TPaste Paste() const override { return TPaste::IntoAlbum; }
    bool HasCustomOrder() const override { return true; }

    // An album is chosen (0: the files in no album): the album source shows it and its path enters the history.
    void OpenAlbum(std::int32_t albumId);
    // Opens the deepest album that a path of names ("Trips\Alps") reaches from the top, or the files in no album
    // for their caption ("No Albums"); false, and nothing opened, when not even its first name is an album.
    bool OpenAlbumPath(const QString &path);
    // An entry of the history becomes current and its album is shown.
    void OpenHistoryEntry(int index);
    // Shows the parent of the album shown, when it has one.
    void OpenParentAlbum();

    // The albums were removed: their entries leave the history.
    void ForgetAlbums(const std::vector<std::int32_t> &albumIds);
    // An album's name changed: its history entry and, when shown, the caption take its new path.
    void AlbumRenamed(std::int32_t albumId);

    bool HasAlbum() const { return m_hasAlbum; }
    std::int32_t AlbumID() const { return m_albumId; }
    // Back and forward history of the albums shown; an entry's node stands for its album (HistoryAlbum).
    THistoryList &AlbumNavHistory() { return m_history; }
    std::int32_t HistoryAlbum(THistoryNode node) const;
    // The album of the history's current entry has a parent album.
    bool CurrentHasParent() const;

signals:
    // An album is about to be shown: what follows the album source's start (sort context, paste commands,
    // "SelectionType") follows now.
    void AlbumChanging();
    // The album change ended: the history and the caption follow.
    void AlbumChanged();

private:
    THistoryNode historyNode(std::int32_t albumId);
    QString albumPath(std::int32_t albumId);

    std::int32_t m_albumId = 0;
    bool m_hasAlbum = false;
    QString m_path;
    THistoryList m_history;
    // One stable handle per album for the history's entries.
    std::map<std::int32_t, std::int32_t> m_nodes;
};
