/*
 * Holds the program's own clipboard of file entries and runs cut, copy and paste on the browsed
 * list. Cut or Copy replaces m_files with the selected paths, each marked as move or copy and
 * given its record's CatalogID. Paste hands the entries to the copy runner when the current source
 * pastes into a folder, or to PasteIntoAlbum when it pastes into an album. Deletions, renames and
 * moves reported by TFileOperations keep the stored paths current, and the Paste command is
 * re-enabled or disabled whenever the list is cleared.
 */
#include "mainwindow/ProgramClipboard.h"

#include "core/Language.h"
#include "mainwindow/AlbumPaste.h"
#include "mainwindow/FileOperations.h"
#include "mainwindow/browse/BrowseSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"

#include <QAction>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 7, QStringLiteral("Cut") },
    { kLangCaptions, 8, QStringLiteral("Copy") },
    { kLangCaptions, 9, QStringLiteral("Paste") },
    { kLangHints, 7, QStringLiteral("Cut selected images to <B>ClipBoard</B>") },
    { kLangHints, 8, QStringLiteral("Copy selected images to <B>ClipBoard</B>") },
    { kLangHints, 9, QStringLiteral("Paste images from <B>ClipBoard</B>") },
};

QString text(int section, int id, const char *english)
{
    return GetLangText(section, id, QString::fromUtf8(english));
}

} // namespace

TProgramClipboard::TProgramClipboard(TFileOperations &operations, QObject *parent)
    : QObject(parent)
    , m_operations(operations)
{
    const auto make = [this](const char *name) {
        auto *action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    aCutToCB = make("aCutToCB");
    aCopyToCB = make("aCopyToCB");
    aPasteFromCB = make("aPasteFromCB");
    connect(aCutToCB, &QAction::triggered, this, [this] { CopyToClipboard(true); });
    connect(aCopyToCB, &QAction::triggered, this, [this] { CopyToClipboard(false); });
    connect(aPasteFromCB, &QAction::triggered, this, &TProgramClipboard::PasteFromClipboard);
    connect(&operations, &TFileOperations::FilesDeleted, this, &TProgramClipboard::filesDeleted);
    // A rename passes -1, so fileMoved updates only the path and keeps the stored folder id.
    connect(&operations, &TFileOperations::FileRenamed, this,
        [this](const QString &oldPath, const QString &newPath) { fileMoved(oldPath, newPath, -1); });
    connect(&operations, &TFileOperations::FileMoved, this, &TProgramClipboard::fileMoved);
    TBrowsingState &state = operations.Browsing().State();
    connect(&state, &TBrowsingState::ListCleared, this, &TProgramClipboard::UpdatePasteCommand);
    ApplyLanguage();
}

TProgramClipboard::~TProgramClipboard() = default;

void TProgramClipboard::ApplyLanguage()
{
    aCutToCB->setText(text(kLangCaptions, 7, "Cut"));
    aCutToCB->setToolTip(text(kLangHints, 7, "Cut selected images to <B>ClipBoard</B>"));
    aCopyToCB->setText(text(kLangCaptions, 8, "Copy"));
    aCopyToCB->setToolTip(text(kLangHints, 8, "Copy selected images to <B>ClipBoard</B>"));
    aPasteFromCB->setText(text(kLangCaptions, 9, "Paste"));
    aPasteFromCB->setToolTip(text(kLangHints, 9, "Paste images from <B>ClipBoard</B>"));
}

int TProgramClipboard::IndexOf(const QString &path) const
{
    for (int i = 0; i < m_files.size(); ++i) {
        if (m_files[i].Path == path) {
            return i;
        }
    }
    return -1;
}

void TProgramClipboard::UpdatePasteCommand()
{
    const TBrowseSource *source = m_operations.Browsing().CurrentSource();
    // With no source the command stays enabled; PasteFromClipboard then returns at once without
    // acting.
    aPasteFromCB->setEnabled(!source || source->Paste() != TBrowseSource::TPaste::None);
}

void TProgramClipboard::CopyToClipboard(bool move)
{
    const TBrowsing &browsing = m_operations.Browsing();
    const TImageFileList &shown = browsing.State().ShownFiles();
    const QList<int> selected = browsing.Views().SelectedFiles();
    // An empty selection keeps the previous clipboard rather than clearing it.
    if (selected.isEmpty()) {
        return;
    }
    m_files.clear();
    for (int index : selected) {
        m_files.append({ shown.Strings(index), { move, shown.Objects(index)->CatalogID } });
    }
}

void TProgramClipboard::PasteFromClipboard()
{
    TBrowsing &browsing = m_operations.Browsing();
    TBrowsingState &state = browsing.State();
    const TBrowseSource *source = browsing.CurrentSource();
    if (m_files.isEmpty() || !source) {
        return;
    }
    // No branch below returns early, so the busy mark set here is always lifted at the end.
    state.SetCommandIdle(false);
    // A folder paste needs a current folder and a copy runner; without them, nothing is copied.
    if (source->Paste() == TBrowseSource::TPaste::IntoFolder && !state.CurrentFolder().isEmpty()
        && m_operations.CopyRunner()) {
        const QString folder = state.CurrentFolder();
        const TCopyResult result = m_operations.CopyRunner()->Run(m_files, folder, kOverwriteAsk);
        // A cut is pasted once: the entries moved leave; those skipped, failed or not come to stay.
        for (const TCopyEntry &done : result.Done) {
            // Copied entries are kept, so the same files can be pasted again; only the first entry
            // with that path is checked.
            const int index = IndexOf(done.Path);
            if (index >= 0 && m_files[index].Item.IsMove) {
                m_files.removeAt(index);
            }
        }
        m_operations.FilesMoved(result, folder);
        m_operations.RereadCurrentFolder();
    } else if (source->Paste() == TBrowseSource::TPaste::IntoAlbum) {
        const QString failure = PasteIntoAlbum(browsing, m_files);
        if (!failure.isEmpty()) {
            emit ErrorOccurred(failure);
        }
    }
    state.SetCommandIdle(true);
}

void TProgramClipboard::filesDeleted(const QStringList &paths)
{
    for (const QString &path : paths) {
        const int index = IndexOf(path);
        // Only the first entry with a deleted path is removed.
        if (index >= 0) {
            m_files.removeAt(index);
        }
    }
}

void TProgramClipboard::fileMoved(const QString &oldPath, const QString &newPath, std::int32_t catalogId)
{
    const int index = IndexOf(oldPath);
    if (index < 0) {
        return;
    }
    m_files[index].Path = newPath;
    // A negative id leaves FolderID as it was.
    if (catalogId >= 0) {
        m_files[index].Item.FolderID = catalogId;
    }
}
