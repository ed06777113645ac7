#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <array>
#include <functional>

class QTreeView;
class TImageFileList;

// The detail list's data: a virtual list over the shown records. It holds only an item count; each row's texts
// and pictures are made from its record when a view asks for them. Main thread.
class TDetailListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Columns in order; a column's index is also its sort key number.
    enum Column { ColName, ColType, ColDimensions, ColSize, ColDate, ColRating, ColumnCount };
    // The rating of a file row's record (rating column), for the delegate that draws the stars.
    static constexpr int RatingRole = Qt::UserRole + 1;

    // shownFiles is read, never changed, and must outlive the model.
    explicit TDetailListModel(const TImageFileList *shownFiles, QObject *parent = nullptr);

    // The number of rows; views forget their selection and focus. Rows beyond the shown list read empty.
    void SetItemCount(int count);
    int ItemCount() const { return m_count; }
    // Edge of the row pictures: 16 (small list) or 32 (large list).
    void SetImageEdge(int edge);
    int ImageEdge() const { return m_imageEdge; }
    // Column pictures: 0 none, 1 ascending, 2 descending.
    void SetColumnImage(int column, int image);
    int ColumnImage(int column) const;
    void SetColumnCaption(int column, const QString &caption);
    // Texts of these rows changed in their records.
    void RefreshRows(int first, int last);

    // Told once per failing row ("OnData: " and the failure's text); the row stays empty.
    std::function<void(const QString &message)> OnError;
    // Text of folder rows in the Type column.
    QString FolderText = QStringLiteral("[Folder]");

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;

private:
    QVariant rowData(int row, int column, int role) const;

    const TImageFileList *m_shown;
    int m_count = 0;
    int m_imageEdge = 16;
    std::array<int, ColumnCount> m_columnImages {};
    std::array<QString, ColumnCount> m_captions;
};

// View styles of the detail list.
enum class TDetailViewStyle { Icons, SmallIcons, List, Report };

// Prepares a tree view as the detail list: one row per entry, several rows selectable, whole rows, read-only,
// grid lines, selection kept visible without focus, rows draggable, the standard column widths, stars in the
// rating column. The view takes the model but not its ownership.
void SetupDetailList(QTreeView *view, TDetailListModel *model);
// Report shows every column with its header; the other styles show the names alone, with large pictures for
// Icons.
void SetDetailViewStyle(QTreeView *view, TDetailViewStyle style);
