/*
 * Shows the catalogue's albums as a tree for choosing one, reading each level only when its parent
 * is expanded. Every album with children gets a placeholder child, so Qt draws an expander, and
 * expanding swaps the placeholder for the real level. Showing the dialog rebuilds the tree, adds
 * "No Albums" when asked and selects the node named by AlbumPath; OK stores the chosen node's path
 * and id.
 */
#include "mainwindow/Categories.h"

#include "catalogue/BaseFunc.h"
#include "catalogue/BaseUnit.h"
#include "platform/db/Error.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Each item keeps its album id under this role; the "No Albums" node holds 0.
constexpr int kIdRole = Qt::UserRole;
// A child without an album: stands for a level not read yet, so the node can be expanded.
constexpr int kPlaceholder = -1;

// Reads the whole level below the album just to tell whether it is empty; a read error counts as
// no children, so no expander is shown.
bool hasChildren(std::int32_t albumId)
{
    try {
        return !LoadAlbumLevel(albumId).empty();
    } catch (const vimbrel::db::Error &) {
        return false;
    }
}

} // namespace

TdlgCategories::TdlgCategories(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgCategories"));
    setModal(true);
    resize(300, 360);
    auto *layout = new QVBoxLayout(this);
    tvCategories = new QTreeWidget(this);
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setHeaderHidden(true);
    tvCategories->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(tvCategories, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(tvCategories, &QTreeWidget::itemExpanded, this, &TdlgCategories::tvCategoriesExpanding);
    connect(tvCategories, &QTreeWidget::currentItemChanged, this,
        [this](QTreeWidgetItem *current) { btnOk->setEnabled(current != nullptr); });
    connect(tvCategories, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        // Only a leaf accepts on double-click; a node with children, a placeholder included,
        // expands instead.
        if (item && item->childCount() == 0) {
            btnOkClick();
        }
    });
    connect(btnOk, &QPushButton::clicked, this, &TdlgCategories::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    RegisterLanguageWindow(QStringLiteral("TdlgCategories"), this);
    ApplyLanguage();
}

TdlgCategories::~TdlgCategories()
{
    UnregisterLanguageWindow(this);
}

void TdlgCategories::ApplyLanguage()
{
    setWindowTitle(GetLangText(kLangCaptions, 171, QStringLiteral("Select category")));
    btnOk->setText(GetLangText(kLangCaptions, 87, QStringLiteral("OK")));
    btnCancel->setText(GetLangText(kLangCaptions, 69, QStringLiteral("Cancel")));
}

void TdlgCategories::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TdlgCategories::FormShow()
{
    // Reset so a cancelled dialog leaves no id from an earlier choice.
    AlbumID = 0;
    tvCategories->clear();
    LoadLevel(nullptr, 0);
    if (ShowNoAlbums) {
        auto *none = new QTreeWidgetItem(tvCategories);
        none->setText(0, GetLangText(kLangCaptions, 117, QStringLiteral("No Albums")));
        none->setData(0, kIdRole, 0);
        none->setIcon(0, style()->standardIcon(QStyle::SP_FileDialogListView));
    }
    // Nothing is selected until a path is matched, so OK starts disabled.
    tvCategories->setCurrentItem(nullptr);
    btnOk->setEnabled(false);
    if (!AlbumPath.isEmpty()) {
        SelectCategory(AlbumPath);
    }
}

void TdlgCategories::LoadLevel(QTreeWidgetItem *node, std::int32_t parentId)
{
    // Without a catalogue there is nothing to choose from.
    if (!dmDark) {
        return;
    }
    std::vector<TAlbumRow> rows;
    try {
        rows = LoadAlbumLevel(parentId);
    } catch (const vimbrel::db::Error &) {
        // An unreadable level stays empty; the albums above it can still be chosen.
        return;
    }
    for (const TAlbumRow &row : rows) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, row.Name);
        item->setData(0, kIdRole, row.ID);
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirClosedIcon));
        if (node) {
            node->addChild(item);
        } else {
            tvCategories->addTopLevelItem(item);
        }
        // One extra level read per album listed, to decide on the placeholder.
        if (hasChildren(row.ID)) {
            auto *placeholder = new QTreeWidgetItem(item);
            placeholder->setData(0, kIdRole, kPlaceholder);
        }
    }
}

void TdlgCategories::tvCategoriesExpanding(QTreeWidgetItem *node)
{
    // Only the first expansion loads: after it the first child is a real album, so collapsing and
    // expanding again reads nothing.
    if (node->childCount() > 0 && node->child(0)->data(0, kIdRole).toInt() == kPlaceholder) {
        delete node->takeChild(0);
        LoadLevel(node, node->data(0, kIdRole).toInt());
    }
}

QString TdlgCategories::GetMePath(const QTreeWidgetItem *node)
{
    QString path;
    for (; node; node = node->parent()) {
        // Example: album B under A gives A\B\, with a backslash after every name, the last one
        // included.
        path.prepend(node->text(0) + QLatin1Char('\\'));
    }
    return path;
}

void TdlgCategories::SelectCategory(const QString &path)
{
    QStringList parts = path.split(QLatin1Char('\\'));
    while (!parts.isEmpty() && parts.last().isEmpty()) {
        parts.removeLast();
    }
    QTreeWidgetItem *reached = nullptr;
    for (int i = 0; i < parts.size(); ++i) {
        const int count = reached ? reached->childCount() : tvCategories->topLevelItemCount();
        QTreeWidgetItem *found = nullptr;
        for (int k = 0; k < count && !found; ++k) {
            QTreeWidgetItem *sibling = reached ? reached->child(k) : tvCategories->topLevelItem(k);
            // Placeholders are skipped by their id, so an empty part of the path can never match
            // one.
            if (sibling->text(0) == parts[i] && sibling->data(0, kIdRole).toInt() != kPlaceholder) {
                found = sibling;
            }
        }
        if (!found) {
            break;
        }
        reached = found;
        if (i + 1 < parts.size()) {
            // A node without children cannot hold the next name, so the search stops with this
            // node selected.
            if (reached->childCount() == 0) {
                break;
            }
            // Expanding emits itemExpanded at once, which replaces the placeholder, so the next
            // name is searched among real children.
            reached->setExpanded(true);
        }
    }
    // When even the first name is not found, nothing is selected and OK stays disabled.
    if (reached) {
        tvCategories->setCurrentItem(reached);
    }
}

void TdlgCategories::btnOkClick()
{
    QTreeWidgetItem *selected = tvCategories->currentItem();
    if (!selected) {
        return;
    }
    AlbumPath = GetMePath(selected);
    AlbumID = selected->data(0, kIdRole).toInt();
    accept();
}
