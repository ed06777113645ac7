/*
 * Shows an album's files through a database request and keeps a back and forward history of the
 * albums visited. Every way of choosing an album (Open, OpenAlbumPath, OpenHistoryEntry,
 * OpenParentAlbum) ends in OpenAlbum. OpenAlbum marks the command state busy, records the id and
 * path, adds the path to the history under that album's node, starts the query and then marks the
 * state idle again. Refresh only reruns the query and leaves the history alone. Database errors
 * become ErrorOccurred signals instead of leaving the class.
 */
#include "mainwindow/browse/AlbumSource.h"

#include "catalogue/BaseUnit.h"
#include "core/Language.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/db/Error.h"

namespace {

const LangTextTable kTexts { { kLangCaptions, 117, QStringLiteral("No Albums") } };

} // namespace

TAlbumSource::TAlbumSource(TBrowsingState &state, QObject *parent)
    : TDbRequestSource(state, parent)
{
}

TAlbumSource::~TAlbumSource()
{
    // The worker is stopped before the source is destroyed.
    Stop();
}

std::uint8_t TAlbumSource::Kind() const
{
    return TBrowsingState::SourceAlbum;
}

void TAlbumSource::Open()
{
    if (m_hasAlbum) {
        OpenAlbum(m_albumId);
    }
}

void TAlbumSource::Refresh()
{
    if (IsShown() && m_hasAlbum) {
        StartDbRequest(AlbumFilesQuery(m_albumId));
    }
}

QString TAlbumSource::Caption() const
{
    return m_hasAlbum ? m_path : QString();
}

THistoryNode TAlbumSource::historyNode(std::int32_t albumId)
{
    // try_emplace inserts only when the id is absent, so one album always yields the same address,
    // and std::map nodes do not move on later inserts. The mapped value equals the album id, which
    // HistoryAlbum reads back through the pointer.
    return &m_nodes.try_emplace(albumId, albumId).first->second;
}

std::int32_t TAlbumSource::HistoryAlbum(THistoryNode node) const
{
    // A null node yields 0, the same id that stands for the files in no album.
    return node ? *static_cast<const std::int32_t *>(node) : 0;
}

QString TAlbumSource::albumPath(std::int32_t albumId)
{
    if (albumId == 0) {
        return GetLangText(kLangCaptions, 117, QStringLiteral("No Albums"));
    }
    try {
        QString path = GetAlbumPath(albumId);
        // Drops the last character of the catalogue's path before it becomes the caption and the
        // history entry.
        path.chop(1);
        return path;
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
        // On failure the path is empty, so the caption and the history entry become empty too.
        return {};
    }
}

void TAlbumSource::OpenAlbum(std::int32_t albumId)
{
    m_state.SetCommandIdle(false);
    emit AlbumChanging();
    m_state.SetSourceKind(TBrowsingState::SourceAlbum);
    m_albumId = albumId;
    m_hasAlbum = true;
    m_path = albumPath(albumId);
    // Only when AddPath reports an added entry does GoForward move the history onto it.
    if (m_history.AddPath(m_path, historyNode(albumId))) {
        m_history.GoForward();
    }
    StartDbRequest(AlbumFilesQuery(albumId));
    m_state.SetCommandIdle(true);
    emit AlbumChanged();
}

void TAlbumSource::ForgetAlbums(const std::vector<std::int32_t> &albumIds)
{
    for (const std::int32_t id : albumIds) {
        // An id never shown still gets a node here; RemoveNode then receives a node the history
        // does not hold.
        m_history.RemoveNode(historyNode(id));
    }
}

void TAlbumSource::AlbumRenamed(std::int32_t albumId)
{
    const QString path = albumPath(albumId);
    const int index = m_history.IndexOfNode(historyNode(albumId));
    // A negative index means the album has no history entry, and only the caption may change.
    if (index >= 0) {
        m_history.SetPathAt(index, path);
    }
    if (m_hasAlbum && m_albumId == albumId) {
        m_path = path;
    }
}

bool TAlbumSource::OpenAlbumPath(const QString &path)
{
    // Without a catalogue there are no albums to find.
    if (!dmDark) {
        return false;
    }
    std::int32_t found = 0;
    try {
        // The walk starts at parent 0 and looks up each name under the album found so far, keeping
        // the deepest match. For "Trips\Alps\Day1" with no Day1, Alps opens; a missing first name
        // leaves 0.
        for (const QString &name : path.split(QLatin1Char('\\'))) {
            const std::int32_t child = FindAlbumID(found, name);
            if (child == 0) {
                break;
            }
            found = child;
        }
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
        return false;
    }
    if (found == 0) {
        // The files in no album are stored under the name they are shown with.
        if (path != albumPath(0)) {
            return false;
        }
    }
    OpenAlbum(found);
    return true;
}

void TAlbumSource::OpenHistoryEntry(int index)
{
    m_history.SetCurrentIndex(index);
    // A null current node sets the index but opens nothing.
    if (m_history.CurrentNode()) {
        OpenAlbum(HistoryAlbum(m_history.CurrentNode()));
    }
}

void TAlbumSource::OpenParentAlbum()
{
    // Album 0 has no parent to open.
    if (!m_hasAlbum || m_albumId == 0) {
        return;
    }
    try {
        const std::int32_t parent = GetAlbumParentID(m_albumId);
        if (parent != 0) {
            OpenAlbum(parent);
        }
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
    }
}

bool TAlbumSource::CurrentHasParent() const
{
    // Reads the history's current entry rather than m_albumId, so the answer follows the history
    // even before a change ends.
    const std::int32_t album = HistoryAlbum(m_history.CurrentNode());
    if (album == 0) {
        return false;
    }
    try {
        return GetAlbumParentID(album) != 0;
    } catch (const vimbrel::db::Error &) {
        // Only a button's state depends on it.
        return false;
    }
}
