#pragma once

#include "core/Language.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Chooses one album from the catalogue's album tree (and, when asked, "No Albums"). The caller sets AlbumPath and
// ShowNoAlbums before showing it modally and reads AlbumPath and AlbumID after OK. Levels are read from the
// catalogue as they are expanded. Main thread.
class TdlgCategories : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TdlgCategories(QWidget *parent = nullptr);
    ~TdlgCategories() override;

    void ApplyLanguage() override;

    // The album to preselect when shown (names each followed by "\"), and the one chosen after OK.
    QString AlbumPath;
    std::int32_t AlbumID = 0;
    // A last top-level node "No Albums" (album 0) is offered.
    bool ShowNoAlbums = false;

    // Empties the tree and loads the top level; runs when the dialog is shown.
    void FormShow();
    // Selects the node a path names; the deepest node reached when a name is not found.
    void SelectCategory(const QString &path);
    // The names from the top down to node, each followed by "\".
    static QString GetMePath(const QTreeWidgetItem *node);

    QTreeWidget *tvCategories;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void LoadLevel(QTreeWidgetItem *node, std::int32_t parentId);
    void tvCategoriesExpanding(QTreeWidgetItem *node);
    void btnOkClick();
};
