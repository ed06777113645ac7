/*
 * Runs the assignment commands on the selected pictures of the shown list: rating (six menu
 * actions and the star view), caption (the line edit) and album (the combo, the add-album button
 * and "Set Album..."). Every command passes a per-record change to changeSelected, which applies
 * it to each selected record, marks the records it altered as modified and refreshes them.
 * announce then emits SelectedRecordsChanged when anything changed. Album commands also call
 * leaveAlbumShown, which takes the changed pictures out of view when an album source shows another
 * album. Questions go through TAssignPrompts: real dialogs by default, test answers after
 * SetPrompts.
 */
#include "mainwindow/AssignCommands.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/ImageFileList.h"
#include "controls/StarView.h"
#include "core/Language.h"
#include "mainwindow/AlbumTree.h"
#include "mainwindow/Categories.h"
#include "mainwindow/FileInfoSummary.h"
#include "mainwindow/browse/AlbumSource.h"
#include "mainwindow/browse/BrowseViews.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/db/Error.h"
#include "platform/imaging/views/ThumbnailGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>

namespace {

// Edge of the combo's icons in pixels, also the indent per album level.
constexpr int kIconEdge = 16;

const LangText kNewAlbum { kLangStrings, 6, QStringLiteral("New album") };
const LangText kEnterAlbumName { kLangStrings, 7, QStringLiteral("Enter album name:") };
const LangText kNoAlbums { kLangCaptions, 117, QStringLiteral("No Albums") };
const LangTextTable kTexts { kNewAlbum, kEnterAlbumName, kNoAlbums };

// The album combo's items: the album tree indented by level, each album with its icon.
class TAlbumComboDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The text is taken out of the copied option so the style draws only the background and
        // selection; the icon and text are then drawn by hand at the album's indent.
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QString text = opt.text;
        opt.text.clear();
        QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        // The item's user data is a TAlbumNodeData pointer stored as quintptr; without one the
        // item is drawn at level 0 with a folder icon.
        const auto *data = reinterpret_cast<const TAlbumNodeData *>(index.data(Qt::UserRole).value<quintptr>());
        // Example: Level 2 gives x = left + 2 + 32.
        const int x = opt.rect.left() + 2 + (data ? data->Level : 0) * kIconEdge;
        const QIcon icon
            = style->standardIcon(data && data->ID == 0 ? QStyle::SP_FileDialogListView : QStyle::SP_DirClosedIcon);
        icon.paint(painter, QRect(x, opt.rect.top() + (opt.rect.height() - kIconEdge) / 2, kIconEdge, kIconEdge));
        painter->save();
        painter->setPen(opt.palette.color(
            QPalette::Normal, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
        // The text starts 4 pixels after the icon: at level 0 that is 2 + 16 + 4 = 22 pixels from
        // the item's left edge.
        painter->drawText(
            opt.rect.adjusted(x - opt.rect.left() + kIconEdge + 4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, text);
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const auto *data = reinterpret_cast<const TAlbumNodeData *>(index.data(Qt::UserRole).value<quintptr>());
        // Room for the indent plus the icon and 6 pixels of margins: Level 1 adds 2 * 16 + 6 = 38.
        size.rwidth() += ((data ? data->Level : 0) + 1) * kIconEdge + 6;
        // At least 18 pixels high, so the 16-pixel icon always fits.
        size.setHeight(std::max(size.height(), kIconEdge + 2));
        return size;
    }
};

// Default prompts: one categories dialog is made once and reused for every ChooseAlbum.
class TAssignDialogs : public TAssignPrompts {
public:
    explicit TAssignDialogs(QWidget *parent)
        : m_parent(parent)
        , m_dialog(std::make_unique<TdlgCategories>(parent))
    {
    }
    bool AskName(const QString &prompt, QString &name) override { return AskAlbumName(m_parent, prompt, name); }
    bool ChooseAlbum(const QString &path, std::int32_t &albumId) override
    {
        // The preset path is empty when the selection holds several albums.
        m_dialog->AlbumPath = path;
        m_dialog->ShowNoAlbums = true;
        if (m_dialog->exec() != QDialog::Accepted) {
            return false;
        }
        albumId = m_dialog->AlbumID;
        return true;
    }

private:
    QWidget *m_parent;
    std::unique_ptr<TdlgCategories> m_dialog;
};

} // namespace

TAssignCommands::TAssignCommands(TBrowsing &browsing, TAlbumTree &albums, const TFileInfoSummary &summary,
    const TAssignWidgets &widgets, QWidget *dialogParent)
    : m_browsing(browsing)
    , m_albums(albums)
    , m_summary(summary)
    , m_widgets(widgets)
    , m_prompts(std::make_unique<TAssignDialogs>(dialogParent))
{
    // Both tables are indexed by rating, so the loop gives action N the shortcut Ctrl+N; Ctrl+0
    // clears the rating.
    QAction **ratings[]
        = { &aClearRating, &aSetOneStar, &aSetTwoStars, &aSetThreeStars, &aSetFourStars, &aSetFiveStars };
    const char *names[]
        = { "aClearRating", "aSetOneStar", "aSetTwoStars", "aSetThreeStars", "aSetFourStars", "aSetFiveStars" };
    // The menu has no parent, so the destructor deletes it.
    ratingMenu = new QMenu;
    ratingMenu->setObjectName(QStringLiteral("ratingMenu"));
    for (int rating = 0; rating <= 5; ++rating) {
        QAction *action = new QAction(this);
        action->setObjectName(QLatin1String(names[rating]));
        action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key(Qt::Key_0 + rating)));
        connect(action, &QAction::triggered, this, [this, rating] { SetRating(rating); });
        *ratings[rating] = action;
    }
    // One star first, "Clear Rating" last.
    ratingMenu->addActions({ aSetOneStar, aSetTwoStars, aSetThreeStars, aSetFourStars, aSetFiveStars });
    ratingMenu->addSeparator();
    ratingMenu->addAction(aClearRating);
    aSetCategory = new QAction(this);
    aSetCategory->setObjectName(QStringLiteral("aSetCategory"));
    connect(aSetCategory, &QAction::triggered, this, &TAssignCommands::aSetCategoryExecute);

    m_widgets.Rating->SetStarsNum(5);
    m_widgets.Rating->SetBkColor(QColor(0x4B, 0x4B, 0x4B));
    m_widgets.Rating->setCursor(Qt::PointingHandCursor);
    m_widgets.Album->setItemDelegate(new TAlbumComboDelegate(m_widgets.Album));
    m_widgets.AddAlbum->setEnabled(true);
    connect(m_widgets.Rating, &vimbrel::controls::TStarView::OnStarsSelected, this,
        &TAssignCommands::svRatingStarsSelected);
    connect(m_widgets.Caption, &QLineEdit::textChanged, this, &TAssignCommands::edCaptionChange);
    // activated fires only on a user choice, so the setCurrentIndex calls below do not assign an
    // album again.
    connect(m_widgets.Album, &QComboBox::activated, this, &TAssignCommands::cbCategoryChange);
    connect(m_widgets.AddAlbum, &QToolButton::clicked, this, &TAssignCommands::btnAddCategoryClick);
    ApplyLanguage();
}

TAssignCommands::~TAssignCommands()
{
    delete ratingMenu;
}

void TAssignCommands::SetPrompts(std::unique_ptr<TAssignPrompts> prompts)
{
    m_prompts = std::move(prompts);
}

void TAssignCommands::ApplyLanguage()
{
    const auto set = [](QAction *action, int id, const char *text, const char *hint) {
        action->setText(GetLangText(kLangCaptions, id, QLatin1String(text)));
        action->setToolTip(GetLangText(kLangHints, id, QLatin1String(hint)));
    };
    set(aSetOneStar, 19, "One Star", "Set <I>one</I> star for selected images");
    set(aSetTwoStars, 20, "Two Stars", "Set <I>two</I> stars for selected images");
    set(aSetThreeStars, 21, "Three Stars", "Set <I>three</I> stars for selected images");
    set(aSetFourStars, 22, "Four Stars", "Set <I>four</I> stars for selected images");
    set(aSetFiveStars, 23, "Five Stars", "Set <I>five</I> stars for selected images");
    set(aClearRating, 24, "Clear Rating", "Clear rating for selected images");
    ratingMenu->setTitle(GetLangText(kLangCaptions, 37, QStringLiteral("Set Rating")));
    aSetCategory->setText(GetLangText(kLangCaptions, 215, QStringLiteral("Set Album...")));
    m_widgets.AddAlbum->setToolTip(GetLangText(kLangHints, 3406, QStringLiteral("Add new category")));
}

// Returns the indexes of the shown records that change altered; change returns false when a record
// already holds the value, so unchanged records are neither marked nor refreshed.
QList<int> TAssignCommands::changeSelected(const std::function<bool(TImageFileInfo &)> &change)
{
    TBrowseViews &views = m_browsing.Views();
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    vimbrel::imaging::ThumbnailGrid *grid = views.Grid();
    QList<int> changed;
    // Grid updates are held off while records are refreshed one by one, then the viewport is
    // repainted once, and only when the 3D view is not shown.
    grid->lockUpdate();
    for (int index : views.SelectedFiles()) {
        if (change(*shown.Objects(index))) {
            shown.Objects(index)->Modified = 1;
            changed.append(index);
            views.RefreshRecord(index);
        }
    }
    grid->unlockUpdate();
    if (!changed.isEmpty() && !views.Is3DShown()) {
        grid->viewport()->update();
    }
    return changed;
}

// Returns how many records changed; the signal is skipped when none did.
int TAssignCommands::announce(const QList<int> &changed)
{
    if (!changed.isEmpty()) {
        emit SelectedRecordsChanged();
    }
    return int(changed.size());
}

int TAssignCommands::AssignAlbum(std::int32_t albumId)
{
    return announce(changeSelected([albumId](TImageFileInfo &record) {
        if (record.CategoryID == albumId) {
            return false;
        }
        record.CategoryID = albumId;
        return true;
    }));
}

int TAssignCommands::SetRating(int rating)
{
    // Out-of-range ratings are clamped: 7 becomes 5, -1 becomes 0.
    const int capped = std::clamp(rating, 0, 5);
    return announce(changeSelected([capped](TImageFileInfo &record) {
        if (record.Rating == capped) {
            return false;
        }
        record.SetRating(capped);
        return true;
    }));
}

void TAssignCommands::svRatingStarsSelected(int starsSel)
{
    SetRating(starsSel);
}

void TAssignCommands::edCaptionChange()
{
    // While the summary fills the widgets, textChanged also fires; skipping it keeps the shown
    // caption from being written back as an edit.
    if (m_summary.FillingFileInfo()) {
        return;
    }
    const QString caption = m_widgets.Caption->text();
    // Compared case-sensitively: a change of letter case is a new caption.
    const QList<int> changed = changeSelected([&caption](TImageFileInfo &record) {
        if (record.Caption == caption) {
            return false;
        }
        record.Caption = caption;
        return true;
    });
    if (!changed.isEmpty()) {
        // Captions report their changed indexes through CaptionsChanged instead of
        // SelectedRecordsChanged.
        emit CaptionsChanged(changed);
    }
}

// Pictures leave the view only when some changed, an album source is shown, it holds an album, and
// that album is not the one just assigned.
void TAssignCommands::leaveAlbumShown(int changed, std::int32_t albumId)
{
    const TAlbumSource &source = m_browsing.Albums();
    if (changed > 0 && m_browsing.State().SourceKind() == TBrowsingState::SourceAlbum && source.HasAlbum()
        && source.AlbumID() != albumId) {
        m_browsing.Views().RemoveSelectedFromView();
    }
}

void TAssignCommands::cbCategoryChange(int index)
{
    // Items without node data assign nothing.
    const auto *data = reinterpret_cast<const TAlbumNodeData *>(m_widgets.Album->itemData(index).value<quintptr>());
    if (!data) {
        return;
    }
    const std::int32_t albumId = data->ID;
    leaveAlbumShown(AssignAlbum(albumId), albumId);
}

void TAssignCommands::btnAddCategoryClick()
{
    // The default name is offered for editing; a cancel or an empty name stops before anything is
    // made.
    QString name = GetLangText(kNewAlbum);
    if (!m_prompts->AskName(GetLangText(kEnterAlbumName), name) || name.isEmpty()) {
        return;
    }
    std::int32_t albumId = 0;
    try {
        // With no node, the new album goes before "No Albums"; a catalogue error is reported and
        // nothing is assigned.
        QTreeWidgetItem *node = m_albums.AddAlbumNode(nullptr, name, false);
        // Numbered at once, so that the album keeps its place after the next start.
        m_albums.SaveChildIndexes(node);
        albumId = TAlbumTree::NodeData(node)->ID;
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
        return;
    }
    // "No Albums" is the combo's last item, so the new album just before it is at count - 2.
    m_widgets.Album->setCurrentIndex(m_widgets.Album->count() - 2);
    leaveAlbumShown(AssignAlbum(albumId), albumId);
}

void TAssignCommands::aSetCategoryExecute()
{
    const QList<int> files = m_browsing.Views().SelectedFiles();
    if (files.isEmpty()) {
        return;
    }
    const TImageFileList &shown = m_browsing.State().ShownFiles();
    // When the selected pictures hold different albums the dialog opens with an empty path; album
    // 0 shows the "No Albums" text, others their path from the catalogue, which can throw.
    const std::int32_t first = shown.Objects(files.first())->CategoryID;
    const bool mixed
        = std::any_of(files.begin(), files.end(), [&](int index) { return shown.Objects(index)->CategoryID != first; });
    QString path;
    try {
        path = mixed ? QString() : first == 0 ? GetLangText(kNoAlbums) : GetAlbumPath(first);
    } catch (const vimbrel::db::Error &error) {
        emit ErrorOccurred(QString::fromUtf8(error.what()));
        return;
    }
    std::int32_t albumId = 0;
    if (!m_prompts->ChooseAlbum(path, albumId)) {
        return;
    }
    const int changed = AssignAlbum(albumId);
    // Nothing to update when every selected picture already had the chosen album.
    if (changed == 0) {
        return;
    }
    if (m_browsing.State().SourceKind() == TBrowsingState::SourceAlbum) {
        leaveAlbumShown(changed, albumId);
    } else {
        // Outside an album source the combo shows the chosen album; album 0 leaves the combo with
        // no current item.
        m_widgets.Album->setCurrentIndex(albumId == 0 ? -1 : m_albums.FindAlbumComboIndex(albumId));
    }
}
