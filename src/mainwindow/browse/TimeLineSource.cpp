/*
 * Drives the timeline tree. A root for all images gets its levels below counted from the catalogue
 * on first expansion, and each TTimeLineNode stores its kind, value, file count and listed flag.
 * Selecting a node switches the browsing state to the timeline source and starts a request for the
 * node's date, found by walking up the tree; the shown node is kept for Refresh and Caption. The
 * context menu refreshes a node's counts in place, matching its children against fresh counts, and
 * expands or collapses a whole branch.
 */
#include "mainwindow/browse/TimeLineSource.h"

#include "core/Language.h"
#include "mainwindow/browse/BrowsingState.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <exception>
#include <functional>
#include <vector>

namespace {

// Items of the timeline tree are of this type and carry their data.
constexpr int kNodeType = QTreeWidgetItem::UserType + 1;

// The distinct item type lets Data() tell these items from others before casting.
class TTimeLineNode : public QTreeWidgetItem {
public:
    explicit TTimeLineNode(const TTimeLineData &data)
        : QTreeWidgetItem(kNodeType)
        , Data(data)
    {
    }
    TTimeLineData Data;
};

const char *const kMonths[] = { "January", "February", "March", "April", "May", "June", "July", "August", "September",
    "October", "November", "December" };
constexpr int kMonthTextId = 650;

// True when node is of itself or one of its parents; a null of gives false.
bool isAncestorOrSelf(const QTreeWidgetItem *node, const QTreeWidgetItem *of)
{
    for (const QTreeWidgetItem *up = of; up; up = up->parent()) {
        if (up == node) {
            return true;
        }
    }
    return false;
}

} // namespace

TTimeLineSource::TTimeLineSource(TBrowsingState &state, QObject *parent)
    : TDbRequestSource(state, parent)
{
    // English names until ApplyLanguage replaces them with the language's texts.
    for (const char *month : kMonths) {
        m_months.append(QString::fromLatin1(month));
    }
}

TTimeLineSource::~TTimeLineSource()
{
    Stop();
}

std::uint8_t TTimeLineSource::Kind() const
{
    return TBrowsingState::SourceTimeline;
}

TTimeLineData *TTimeLineSource::Data(QTreeWidgetItem *node)
{
    // The type check limits the static_cast to items made by newNode; null or other items give
    // null.
    return node && node->type() == kNodeType ? &static_cast<TTimeLineNode *>(node)->Data : nullptr;
}

void TTimeLineSource::AttachTree(QTreeWidget *tree)
{
    m_tree = tree;
    tree->setObjectName(QStringLiteral("tvTimeLine"));
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setContextMenuPolicy(Qt::CustomContextMenu);

    menuTimeLine = new QMenu(tree);
    menuTimeLine->setObjectName(QStringLiteral("menuTimeLine"));
    const auto make = [this](const char *name, const char *text) {
        auto *action = new QAction(QString::fromLatin1(text), menuTimeLine);
        action->setObjectName(QString::fromLatin1(name));
        return action;
    };
    aRefreshCrrTimeLineNode = make("aRefreshCrrTimeLineNode", "Refresh current date");
    aTimelineNodeExpandAll = make("aTimelineNodeExpandAll", "Expand All");
    aTimelineNodeCollapseAll = make("aTimelineNodeCollapseAll", "Collapse All");
    menuTimeLine->addAction(aRefreshCrrTimeLineNode);
    menuTimeLine->addSeparator();
    menuTimeLine->addAction(aTimelineNodeExpandAll);
    menuTimeLine->addAction(aTimelineNodeCollapseAll);
    connect(aRefreshCrrTimeLineNode, &QAction::triggered, this, &TTimeLineSource::aRefreshCrrTimeLineNodeExecute);
    connect(aTimelineNodeExpandAll, &QAction::triggered, this, &TTimeLineSource::aTimelineNodeExpandAllExecute);
    connect(aTimelineNodeCollapseAll, &QAction::triggered, this, &TTimeLineSource::aTimelineNodeCollapseAllExecute);
    connect(tree, &QWidget::customContextMenuRequested, this,
        [this](const QPoint &pos) { menuTimeLine->popup(m_tree->viewport()->mapToGlobal(pos)); });
    connect(tree, &QTreeWidget::itemExpanded, this, &TTimeLineSource::tvTimeLineExpanding);
    // While deleteNode deletes an item, Qt's own change of the current item is ignored, so it
    // opens no new list.
    connect(tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_deleting) {
            tvTimeLineChange();
        }
    });
    connect(tree, &QTreeWidget::itemClicked, this, [this] { tvTimeLineClick(); });
}

QTreeWidgetItem *TTimeLineSource::newNode(NodeKind kind, int value, int count)
{
    // Days start out Listed, so listChildren never reads a level below them.
    auto *node = new TTimeLineNode({ kind, value, count, kind == NodeDay });
    // An expander until the level below is read; days have none.
    node->setChildIndicatorPolicy(
        kind == NodeDay ? QTreeWidgetItem::DontShowIndicator : QTreeWidgetItem::ShowIndicator);
    if (m_tree) {
        // The icon is set only when a tree is attached, since the pixmaps come from its style.
        QIcon icon;
        icon.addPixmap(m_tree->style()->standardPixmap(QStyle::SP_FileDialogDetailedView), QIcon::Normal);
        icon.addPixmap(m_tree->style()->standardPixmap(QStyle::SP_FileDialogInfoView), QIcon::Selected);
        node->setIcon(0, icon);
    }
    SetTimeLineNodeText(node);
    return node;
}

void TTimeLineSource::FillTimeLine()
{
    if (m_tree) {
        m_tree->addTopLevelItem(newNode(NodeAll, 0, 0));
    }
}

QString TTimeLineSource::monthName(int month) const
{
    // Months outside 1 to 12 show as their number.
    return month >= 1 && month <= 12 ? m_months[month - 1] : QString::number(month);
}

void TTimeLineSource::SetTimeLineNodeText(QTreeWidgetItem *node)
{
    const TTimeLineData *data = Data(node);
    if (!data) {
        return;
    }
    // The root shows no count; months are named and years and days numbered, each followed by the
    // count text and the number, as in " (Count: 12)".
    const QString count = QStringLiteral(" (%1: %2)").arg(m_count).arg(data->FileCount);
    switch (data->Kind) {
    case NodeAll:
        node->setText(0, m_allImages);
        break;
    case NodeMonth:
        node->setText(0, monthName(data->Value) + count);
        break;
    default:
        node->setText(0, QString::number(data->Value) + count);
        break;
    }
}

void TTimeLineSource::dateOf(QTreeWidgetItem *node, int &year, int &month, int &day)
{
    // Values are collected from the node and every ancestor, so a day node yields all three parts
    // and the root leaves all of them 0.
    year = month = day = 0;
    for (QTreeWidgetItem *up = node; up; up = up->parent()) {
        const TTimeLineData *data = Data(up);
        if (!data) {
            continue;
        }
        if (data->Kind == NodeYear) {
            year = data->Value;
        } else if (data->Kind == NodeMonth) {
            month = data->Value;
        } else if (data->Kind == NodeDay) {
            day = data->Value;
        }
    }
}

void TTimeLineSource::reportError(const std::exception &error)
{
    emit ErrorOccurred(QString::fromUtf8(error.what()));
}

bool TTimeLineSource::listChildren(QTreeWidgetItem *node)
{
    TTimeLineData *data = Data(node);
    // Listed nodes and other items count as success, so expandAll goes on through them.
    if (!data || data->Listed) {
        return true;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    dateOf(node, year, month, day);
    std::vector<TDateCount> rows;
    try {
        rows = CountFilesByDate(year, month);
    } catch (const std::exception &error) {
        reportError(error);
        return false;
    }
    // Children take the kind that follows the node's own in NodeKind.
    const auto childKind = static_cast<NodeKind>(data->Kind + 1);
    // Earlier children are deleted before the fresh rows are added, so a level never holds two
    // listings.
    const QList<QTreeWidgetItem *> old = node->takeChildren();
    qDeleteAll(old);
    for (const TDateCount &row : rows) {
        node->addChild(newNode(childKind, row.Value, row.Count));
    }
    data->Listed = true;
    // From now on the expander shows only when rows were found.
    node->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return true;
}

void TTimeLineSource::tvTimeLineExpanding(QTreeWidgetItem *node)
{
    listChildren(node);
}

void TTimeLineSource::tvTimeLineChange()
{
    QTreeWidgetItem *node = m_tree ? m_tree->currentItem() : nullptr;
    if (!Data(node)) {
        return;
    }
    m_state.SetCommandIdle(false);
    emit TimeLineChanging();
    m_state.SetSourceKind(TBrowsingState::SourceTimeline);
    m_shownNode = node;
    int year = 0;
    int month = 0;
    int day = 0;
    dateOf(node, year, month, day);
    StartDbRequest(TimelineFilesQuery(year, month, day));
    m_state.SetCommandIdle(true);
    emit TimeLineChanged();
}

void TTimeLineSource::tvTimeLineClick()
{
    // Clicking while another source is shown reopens the current node, since currentItemChanged
    // does not fire for the same item; TimeLineChanged follows in both cases.
    if (!IsShown()) {
        tvTimeLineChange();
    }
    emit TimeLineChanged();
}

void TTimeLineSource::Open()
{
    tvTimeLineChange();
}

void TTimeLineSource::Refresh()
{
    // Nothing to reload when another source is shown or the shown node was deleted.
    if (!IsShown() || !m_shownNode) {
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    dateOf(m_shownNode, year, month, day);
    StartDbRequest(TimelineFilesQuery(year, month, day));
}

QString TTimeLineSource::Caption() const
{
    const TTimeLineData *data = Data(m_shownNode);
    if (!data) {
        return {};
    }
    int year = 0;
    int month = 0;
    int day = 0;
    dateOf(m_shownNode, year, month, day);
    QString node;
    switch (data->Kind) {
    case NodeAll:
        node = m_allImages;
        break;
    // The language's texts are arguments, never formats: a marker in a translation stays as written.
    case NodeYear:
        node = FormatLangText(u"%s: %d", { m_currentYear, QString::number(year) });
        break;
    case NodeMonth:
        node = FormatLangText(
            u"%s: %d, %s: %s", { m_currentYear, QString::number(year), m_currentMonth, monthName(month) });
        break;
    default:
        node = FormatLangText(
            u"%s: %d/%s/%d", { m_currentDate, QString::number(day), monthName(month), QString::number(year) });
        break;
    }
    return FormatLangText(u"%s - %s", { m_timeLine, node });
}

void TTimeLineSource::deleteNode(QTreeWidgetItem *node)
{
    // When the deleted branch holds the shown node, Refresh and Caption are left with nothing to
    // point at.
    if (isAncestorOrSelf(node, m_shownNode)) {
        m_shownNode = nullptr;
    }
    // Qt makes another node current when the current one goes; that is no choice of the user.
    QTreeWidgetItem *current = m_tree ? m_tree->currentItem() : nullptr;
    const bool wasCurrent = isAncestorOrSelf(node, current);
    // After the silenced delete, the new current node is shown only when the deleted branch held
    // the current item and the timeline is still shown.
    m_deleting = true;
    delete node;
    m_deleting = false;
    if (wasCurrent && IsShown() && m_tree && m_tree->currentItem()) {
        tvTimeLineChange();
    }
}

void TTimeLineSource::DeleteTimeLineNode(QTreeWidgetItem *node)
{
    if (node) {
        deleteNode(node);
    }
}

void TTimeLineSource::RefreshTimeLineNode(QTreeWidgetItem *node, int count)
{
    TTimeLineData *data = Data(node);
    if (!data) {
        return;
    }
    if (data->Kind == NodeYear || data->Kind == NodeMonth) {
        data->FileCount = count;
        SetTimeLineNodeText(node);
    }
    if (!data->Listed || data->Kind == NodeDay) {
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    dateOf(node, year, month, day);
    const std::vector<TDateCount> rows = CountFilesByDate(year, month);
    std::vector<bool> used(rows.size(), false);
    // Backwards, so a deletion does not shift the indexes still to visit. Each child is matched to
    // the row of the same value: unmatched children go, matched ones mark their row used.
    for (int i = node->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem *child = node->child(i);
        TTimeLineData *childData = Data(child);
        std::size_t row = 0;
        while (childData && row < rows.size() && rows[row].Value != childData->Value) {
            ++row;
        }
        if (!childData || row == rows.size()) {
            deleteNode(child);
            continue;
        }
        used[row] = true;
        // Equal counts need nothing; a day takes the new count, while a year or month is refreshed
        // recursively, which also re-lists its own children when they were read.
        if (rows[row].Count == childData->FileCount) {
            continue;
        }
        if (childData->Kind == NodeDay) {
            childData->FileCount = rows[row].Count;
            SetTimeLineNodeText(child);
        } else {
            RefreshTimeLineNode(child, rows[row].Count);
        }
    }
    const auto childKind = static_cast<NodeKind>(data->Kind + 1);
    // Unused rows become new nodes at their row position, clamped to the end: rows 3, 5, 9 with
    // only child 9 insert 3 at 0, then 5 at 1, giving 3, 5, 9.
    for (std::size_t p = 0; p < rows.size(); ++p) {
        if (!used[p]) {
            node->insertChild(
                std::min(static_cast<int>(p), node->childCount()), newNode(childKind, rows[p].Value, rows[p].Count));
        }
    }
}

void TTimeLineSource::aRefreshCrrTimeLineNodeExecute()
{
    QTreeWidgetItem *node = m_tree ? m_tree->currentItem() : nullptr;
    TTimeLineData *data = Data(node);
    if (!data) {
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    dateOf(node, year, month, day);
    try {
        // The root has no count of its own; only its children are matched again.
        if (data->Kind == NodeAll) {
            RefreshTimeLineNode(node, 0);
            return;
        }
        const int count = CountFilesOfDate(year, month, day);
        // The difference goes to every counted ancestor: a day going from 4 files to 1 lowers its
        // month and year by 3.
        const int change = count - data->FileCount;
        // The levels above count the node's files too.
        for (QTreeWidgetItem *up = node->parent(); up; up = up->parent()) {
            TTimeLineData *above = Data(up);
            if (above && above->Kind != NodeAll) {
                above->FileCount += change;
                SetTimeLineNodeText(up);
            }
        }
        // A date left without files leaves the tree.
        if (count == 0) {
            DeleteTimeLineNode(node);
        } else if (data->Kind == NodeDay) {
            data->FileCount = count;
            SetTimeLineNodeText(node);
        } else {
            RefreshTimeLineNode(node, count);
        }
    } catch (const std::exception &error) {
        // Catalogue errors from either count are reported as a signal and go no further.
        reportError(error);
    }
}

void TTimeLineSource::expandAll(QTreeWidgetItem *node)
{
    // A level that cannot be read stops the descent below it; days are listed already and have no
    // children to visit.
    if (!listChildren(node)) {
        return;
    }
    node->setExpanded(true);
    for (int i = 0; i < node->childCount(); ++i) {
        expandAll(node->child(i));
    }
}

void TTimeLineSource::aTimelineNodeExpandAllExecute()
{
    if (!m_tree) {
        return;
    }
    // Without a current item the whole tree from its first top-level item is taken.
    QTreeWidgetItem *node = m_tree->currentItem() ? m_tree->currentItem() : m_tree->topLevelItem(0);
    if (node) {
        expandAll(node);
    }
}

void TTimeLineSource::aTimelineNodeCollapseAllExecute()
{
    if (!m_tree) {
        return;
    }
    QTreeWidgetItem *node = m_tree->currentItem() ? m_tree->currentItem() : m_tree->topLevelItem(0);
    // Children are collapsed before their parent.
    const std::function<void(QTreeWidgetItem *)> collapse = [&collapse](QTreeWidgetItem *item) {
        for (int i = 0; i < item->childCount(); ++i) {
            collapse(item->child(i));
        }
        item->setExpanded(false);
    };
    if (node) {
        collapse(node);
    }
}

void TTimeLineSource::ApplyLanguage()
{
    for (int i = 0; i < 12; ++i) {
        m_months[i] = GetLangText(kLangStrings, kMonthTextId + i, QString::fromLatin1(kMonths[i]));
    }
    m_allImages = GetLangText(kLangStrings, 1000, QStringLiteral("All images"));
    m_currentYear = GetLangText(kLangStrings, 1001, QStringLiteral("Current year"));
    m_currentMonth = GetLangText(kLangStrings, 1002, QStringLiteral("Current month"));
    m_currentDate = GetLangText(kLangStrings, 1003, QStringLiteral("Current date"));
    m_count = GetLangText(kLangStrings, 1004, QStringLiteral("Count"));
    m_timeLine = GetLangText(kLangCaptions, 3000, QStringLiteral("TimeLine"));
    // The actions exist only once AttachTree has run, so without a tree only the texts are kept.
    if (!m_tree) {
        return;
    }
    aRefreshCrrTimeLineNode->setText(GetLangText(kLangCaptions, 3001, QStringLiteral("Refresh current date")));
    aTimelineNodeExpandAll->setText(GetLangText(kLangCaptions, 3002, QStringLiteral("Expand All")));
    aTimelineNodeCollapseAll->setText(GetLangText(kLangCaptions, 3003, QStringLiteral("Collapse All")));
    // Every node's label is rebuilt so its count text and month name follow the new language.
    const std::function<void(QTreeWidgetItem *)> retext = [this, &retext](QTreeWidgetItem *item) {
        SetTimeLineNodeText(item);
        for (int i = 0; i < item->childCount(); ++i) {
            retext(item->child(i));
        }
    };
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        retext(m_tree->topLevelItem(i));
    }
}
