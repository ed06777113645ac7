#pragma once

#include <QObject>
#include <QStringList>

#include <cstdint>

class QAction;
class QTreeWidget;
class QTreeWidgetItem;
class TFileOperations;

// The ImageBoard: a list on the right page where the user gathers pictures from any folder, album or search,
// ticks some of them and pastes the ticked ones into the folder shown (a copy through the copy engine) or into the
// album shown. Each picture is on it once, with its folder and catalogue folder id; items follow the files that are
// renamed, moved or deleted. Emptying it may delete the pictures, as the user chooses. Main thread.
class TImageBoard : public QObject {
    Q_OBJECT
public:
    // The list belongs to the window; it gets its columns, check boxes and drops here.
    TImageBoard(TFileOperations &operations, QTreeWidget *list, QObject *parent = nullptr);
    ~TImageBoard() override;

    QAction *aCopyToIB;
    QAction *aPasteFromIB;
    // The board's own tool bar commands.
    QAction *tbImgBrdCheckSel;
    QAction *tbImgBrdUnCheckSel;
    QAction *tbImgBrdCheckNone;
    QAction *tbImgBrdCheckAll;
    QAction *tbImgBrdInvertCheck;
    QAction *tbImgBrdDelete;
    QAction *tbImgBrdClear;
    QList<QAction *> ToolActions() const;

    void ApplyLanguage();

    QTreeWidget *List() const { return m_list; }
    // The full paths on the board, in item order.
    QStringList ImageBoardFiles() const;
    QTreeWidgetItem *FindItem(const QString &path) const;
    static QString ItemPath(const QTreeWidgetItem *item);
    static std::int32_t ItemFolderID(const QTreeWidgetItem *item);

    // Puts the selected pictures on the board; exactly they are ticked afterwards.
    void CopyToImageBoard();
    void PasteFromImageBoard();
    void ImageBoardCheckAll();
    void ImageBoardUncheckAll();
    void ImageBoardInvertChecks();
    void ImageBoardCheckSelected();
    void ImageBoardUncheckSelected();
    // Empty the board, or take the selected items off it; the pictures are deleted too when the user says so.
    void ClearImageBoard();
    void DeleteFromImageBoard();
    // Paste is offered while the source shown takes pasted files.
    void UpdatePasteCommand();

signals:
    void ErrorOccurred(const QString &message);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Asks how items leave (all: the whole board) and takes them off, deleting their files when told.
    void removeItems(const QList<QTreeWidgetItem *> &items, bool all);
    void setChecks(const QList<QTreeWidgetItem *> &items, int how);
    QList<QTreeWidgetItem *> allItems() const;
    void filesDeleted(const QStringList &paths);
    void fileMoved(const QString &oldPath, const QString &newPath, std::int32_t catalogId);

    TFileOperations &m_operations;
    QTreeWidget *m_list;
    int m_lastAnswer = 1;
};
