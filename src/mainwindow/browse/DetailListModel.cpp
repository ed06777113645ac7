/*
 * Supplies the detail list's cells on demand from the shown record list, and prepares the tree
 * view that displays them. The model stores only a row count, an image edge, header captions and
 * header pictures. When a view asks for a cell, data passes the request to rowData, which reads
 * the record at that row and builds a text, an icon or a rating. Any exception thrown there is
 * caught and passed to OnError. A private delegate paints stars for the rating and grid lines
 * while the header is visible. SetupDetailList sets up the view, delegate, palette and column
 * widths, then applies the report style, which also passes the picture edge back to the model.
 */
#include "mainwindow/browse/DetailListModel.h"

#include "catalogue/ImageFileList.h"
#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "mainwindow/browse/ListImages.h"
#include "platform/db/DateTime.h"

#include <QHeaderView>
#include <QLocale>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QUrl>

#include <exception>

namespace {

// Default widths in pixels, one per Column in enum order: 150 for the name and 100 for each of the
// others.
constexpr std::array<int, TDetailListModel::ColumnCount> kColumnWidths { 150, 100, 100, 100, 100, 100 };

// Draws the default cell, then the grid lines, and the stars of the rating column.
class DetailListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The default cell (background, selection, text, icon) is painted first, so the stars and
        // lines are drawn on top of it.
        QStyledItemDelegate::paint(painter, option, index);
        if (index.column() == TDetailListModel::ColRating) {
            const QVariant rating = index.data(TDetailListModel::RatingRole);
            // Folder rows and rows without a record return no RatingRole value, so they get no
            // stars.
            if (rating.isValid()) {
                // Example: a 120x20 cell is inset to 114x16, and the width is capped at five
                // squares of the row height, so the stars get min(114, 80) = 80 pixels.
                const QRect rect = option.rect.adjusted(3, 2, -3, -2);
                const int width = std::min(rect.width(), rect.height() * 5);
                ListImages::paintRatingStars(
                    *painter, QRect(rect.left(), rect.top(), width, rect.height()), rating.toInt(), true);
            }
        }
        // Grid lines only in the report style, where the header is shown.
        const auto *view = qobject_cast<const QTreeView *>(option.widget);
        if (view && !view->isHeaderHidden()) {
            // The save and restore keep the pen change from affecting later painting done with the
            // same painter.
            painter->save();
            painter->setPen(option.palette.color(QPalette::Mid));
            // Only the bottom and right edges of each cell are drawn; the neighbouring cells
            // supply the other edges, so no line is drawn twice.
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
            painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
            painter->restore();
        }
    }
};

} // namespace

TDetailListModel::TDetailListModel(const TImageFileList *shownFiles, QObject *parent)
    : QAbstractTableModel(parent)
    , m_shown(shownFiles)
    , m_captions { QStringLiteral("Name"), QStringLiteral("Type"), QStringLiteral("Dimensions"), QStringLiteral("Size"),
        QStringLiteral("Date"), QStringLiteral("Rating") }
{
}

void TDetailListModel::SetItemCount(int count)
{
    beginResetModel();
    // A negative count is clamped to 0. A model reset is used instead of row inserts, so views
    // rebuild everything.
    m_count = std::max(0, count);
    endResetModel();
}

void TDetailListModel::SetImageEdge(int edge)
{
    // Nothing repaints unless the edge really changes; every cell's DecorationRole is then marked
    // changed, though only the name column returns a picture.
    if (edge != m_imageEdge) {
        m_imageEdge = edge;
        // With no rows, index(m_count - 1, ...) would be invalid, so nothing is emitted.
        if (m_count > 0) {
            emit dataChanged(index(0, 0), index(m_count - 1, ColumnCount - 1), { Qt::DecorationRole });
        }
    }
}

void TDetailListModel::SetColumnImage(int column, int image)
{
    // Out-of-range columns are ignored without any signal.
    if (column >= 0 && column < ColumnCount) {
        m_columnImages[size_t(column)] = image;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

int TDetailListModel::ColumnImage(int column) const
{
    // An out-of-range column reads as 0, meaning no picture.
    return column >= 0 && column < ColumnCount ? m_columnImages[size_t(column)] : 0;
}

void TDetailListModel::SetColumnCaption(int column, const QString &caption)
{
    if (column >= 0 && column < ColumnCount) {
        m_captions[size_t(column)] = caption;
        emit headerDataChanged(Qt::Horizontal, column, column);
    }
}

void TDetailListModel::RefreshRows(int first, int last)
{
    // Clamped to the existing rows. Example: first -3 and last 50 with 10 rows refreshes rows 0 to
    // 9. An empty range, or no rows at all, emits nothing.
    first = std::max(first, 0);
    last = std::min(last, m_count - 1);
    if (first <= last) {
        emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
    }
}

int TDetailListModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_count;
}

int TDetailListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TDetailListModel::data(const QModelIndex &index, int role) const
{
    // Rows at or beyond m_count return nothing, even when the record list is longer.
    if (!index.isValid() || index.row() >= m_count) {
        return {};
    }
    // An exception while building a cell is caught here and the cell reads empty; OnError, if set,
    // is called on each call that throws.
    try {
        return rowData(index.row(), index.column(), role);
    } catch (const std::exception &e) {
        if (OnError) {
            OnError(QStringLiteral("OnData: ") + QString::fromLocal8Bit(e.what()));
        }
    } catch (...) {
        if (OnError) {
            OnError(QStringLiteral("OnData: unknown error"));
        }
    }
    return {};
}

QVariant TDetailListModel::rowData(int row, int column, int role) const
{
    // m_count may be larger than the record list; such rows, and a missing list, give no data.
    if (!m_shown || row >= m_shown->Count()) {
        return {};
    }
    const TImageFileInfo *record = m_shown->Objects(row);
    if (!record) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // Folders show only their name and FolderText in the type column; the other columns stay
        // blank.
        if (record->IsFolder) {
            switch (column) {
            case ColName:
                return record->FileName;
            case ColType:
                return FolderText;
            default:
                return {};
            }
        }
        switch (column) {
        case ColName:
            return record->FileName;
        case ColType:
            return FileTypes.Description(record->FileTypeIndex);
        case ColDimensions:
            // If either dimension is 0 the cell is blank; otherwise, for example, 640 and 480 give
            // "640 x 480".
            if (record->Width != 0 && record->Height != 0) {
                return QStringLiteral("%1 x %2").arg(record->Width).arg(record->Height);
            }
            return QString();
        case ColSize:
            return FormatFileSize(record->FileSize);
        case ColDate:
            // A FileDate of 0 shows blank instead of being converted.
            if (record->FileDate == 0) {
                return QString();
            }
            return QLocale::system().toString(vimbrel::db::toQDateTime(record->FileDate), QLocale::ShortFormat);
        case ColRating:
            // The rating column has no text; the delegate paints stars from RatingRole instead.
            return QString();
        default:
            return {};
        }
    }
    if (role == Qt::DecorationRole && column == ColName) {
        int image = 0;
        if (record->IsFolder) {
            // The ".." entry gets the parent-folder picture and other folders get the folder
            // picture; files take their picture from their file type.
            image = record->FileName == QLatin1String("..") ? ListImages::kParentFolder : ListImages::kFolder;
        } else {
            image = FileTypes.IconIndex(record->FileTypeIndex);
        }
        // The row picture is scaled to m_imageEdge, which the view style sets.
        return ListImages::icon(image, m_imageEdge);
    }
    if (role == RatingRole && column == ColRating && !record->IsFolder) {
        return int(record->Rating);
    }
    return {};
}

QVariant TDetailListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= ColumnCount) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return m_captions[size_t(section)];
    }
    if (role == Qt::DecorationRole && m_columnImages[size_t(section)] != 0) {
        // Header pictures are always 16 pixels, whatever the row edge is.
        return ListImages::icon(m_columnImages[size_t(section)], 16);
    }
    return {};
}

Qt::ItemFlags TDetailListModel::flags(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return Qt::NoItemFlags;
    }
    // Every valid cell can be selected and dragged but never edited.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren;
}

QStringList TDetailListModel::mimeTypes() const
{
    return { QStringLiteral("text/uri-list") };
}

QMimeData *TDetailListModel::mimeData(const QModelIndexList &indexes) const
{
    QList<QUrl> urls;
    QList<int> rows;
    for (const QModelIndex &index : indexes) {
        // Only column 0 is counted, so a row selected across all its columns gives one URL; rows
        // beyond the record list are skipped.
        if (index.column() == 0 && index.row() < m_count && m_shown && index.row() < m_shown->Count()) {
            rows.append(index.row());
        }
    }
    // The URLs follow list order, not selection order; for example, rows 5 and 2 become 2 and 5.
    std::sort(rows.begin(), rows.end());
    for (int row : rows) {
        // The row's path from Strings(row) becomes a local-file URL.
        urls.append(QUrl::fromLocalFile(m_shown->Strings(row)));
    }
    // The new object goes to the caller, as Qt's drag and drop expects of mimeData.
    auto *mime = new QMimeData;
    mime->setUrls(urls);
    return mime;
}

void SetupDetailList(QTreeView *view, TDetailListModel *model)
{
    view->setModel(model);
    // A flat list, so there is no root decoration and nothing to expand.
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    // Uniform heights let the view skip measuring each row, which matters for a large virtual
    // list.
    view->setUniformRowHeights(true);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    // The delegate is parented to the view, which deletes it.
    view->setItemDelegate(new DetailListDelegate(view));
    // The selection stays as visible as with the focus.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight, palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(
        QPalette::Inactive, QPalette::HighlightedText, palette.color(QPalette::Active, QPalette::HighlightedText));
    view->setPalette(palette);
    QHeaderView *header = view->header();
    // Columns keep their fixed widths; the last one does not stretch to fill the view.
    header->setStretchLastSection(false);
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setMinimumSectionSize(18);
    for (int column = 0; column < TDetailListModel::ColumnCount; ++column) {
        header->resizeSection(column, kColumnWidths[size_t(column)]);
    }
    // The system's short date and time is often wider than the column's 100 pixels: the date is never cut.
    const QString sample
        = QLocale::system().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59, 59)), QLocale::ShortFormat);
    // The sample is measured in the view's font, and 16 pixels are added; the column is never
    // narrower than its standard 100.
    header->resizeSection(TDetailListModel::ColDate,
        std::max(kColumnWidths[TDetailListModel::ColDate], view->fontMetrics().horizontalAdvance(sample) + 16));
    // Starts in the report style, which also sets the picture edge to 16.
    SetDetailViewStyle(view, TDetailViewStyle::Report);
}

void SetDetailViewStyle(QTreeView *view, TDetailViewStyle style)
{
    // The view's model may be missing or of another type; then the edge is applied only to the
    // view.
    auto *model = qobject_cast<TDetailListModel *>(view->model());
    const bool report = style == TDetailViewStyle::Report;
    view->setHeaderHidden(!report);
    // Column 0, the name, stays visible in every style; the others show only in Report.
    for (int column = 1; column < TDetailListModel::ColumnCount; ++column) {
        view->setColumnHidden(column, !report);
    }
    // Icons uses 32-pixel pictures; SmallIcons, List and Report use 16.
    const int edge = style == TDetailViewStyle::Icons ? 32 : 16;
    view->setIconSize(QSize(edge, edge));
    if (model) {
        model->SetImageEdge(edge);
    }
    if (!report) {
        // The name takes the whole width when it stands alone.
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    } else {
        view->header()->setSectionResizeMode(0, QHeaderView::Interactive);
        // Back in Report, the name column returns to its standard 150 pixels and can be resized by
        // hand.
        view->header()->resizeSection(0, kColumnWidths[0]);
    }
}
