#pragma once

#include "dialogs/CopyThread.h"

#include <QObject>
#include <QStringList>

#include <cstdint>

class QAction;
class TFileOperations;

// The program's own clipboard (never the system's): Cut and Copy put the selected pictures on it, replacing what
// was there; Paste copies or moves them into the folder shown through the copy engine, or gives them the album
// shown. A cut entry leaves once it has been moved; a copied one can be pasted again. Entries follow the files
// that are renamed, moved or deleted. Main thread.
class TProgramClipboard : public QObject {
    Q_OBJECT
public:
    explicit TProgramClipboard(TFileOperations &operations, QObject *parent = nullptr);
    ~TProgramClipboard() override;

    QAction *aCutToCB;
    QAction *aCopyToCB;
    QAction *aPasteFromCB;

    void ApplyLanguage();

    // The entries: full paths, each with its move flag and catalogue folder id.
    const TCopyList &ClipboardFiles() const { return m_files; }
    int IndexOf(const QString &path) const;

    void CopyToClipboard(bool move);
    void PasteFromClipboard();
    // Paste is offered while the source shown takes pasted files.
    void UpdatePasteCommand();

signals:
    void ErrorOccurred(const QString &message);

private:
    void filesDeleted(const QStringList &paths);
    void fileMoved(const QString &oldPath, const QString &newPath, std::int32_t catalogId);

    TFileOperations &m_operations;
    TCopyList m_files;
};
