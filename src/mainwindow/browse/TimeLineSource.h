#pragma once

#include "mainwindow/browse/DbRequestSource.h"

#include <QStringList>

#include <cstdint>

class QAction;
class QMenu;
class QTreeWidget;
class QTreeWidgetItem;

// What a timeline node stands for.
struct TTimeLineData {
    std::uint8_t Kind = 0; // TTimeLineSource::NodeKind
    std::int32_t Value = 0; // the year, the month 1 to 12 or the day of the month; 0 for the root
    std::int32_t FileCount = 0; // files dated in the node's year, month or day; 0 for the root
    bool Listed = false; // the node's children have been read from the catalogue
};

// The timeline: fills and drives its tree (all pictures, years, months, days, each level read from the catalogue
// when first expanded, with the number of files dated in it) and, as a source, shows the files of the node chosen,
// read by a database request in date order. Counts are brought up to date only by "Refresh current date". Main
// thread.
class TTimeLineSource : public TDbRequestSource {
    Q_OBJECT
public:
    enum NodeKind : std::uint8_t { NodeAll = 0, NodeYear = 1, NodeMonth = 2, NodeDay = 3 };

    explicit TTimeLineSource(TBrowsingState &state, QObject *parent = nullptr);
    ~TTimeLineSource() override;

    std::uint8_t Kind() const override;
    // The tree's current node is read again; nothing without one.
    void Open() override;
    // The node shown is read again; nothing when the source is not shown.
    void Refresh() override;
    // "TimeLine - " and the node shown ("All images", "Current year: 2010", ...); empty without a current node.
    QString Caption() const override;
    TPaste Paste() const override { return TPaste::None; }
    bool HasCustomOrder() const override { return false; }

    // The timeline tree ("tvTimeLine"): gets its node pictures, the pop-up menu and the event handling.
    void AttachTree(QTreeWidget *tree);
    QTreeWidget *Tree() const { return m_tree; }
    QMenu *menuTimeLine = nullptr;
    QAction *aRefreshCrrTimeLineNode = nullptr;
    QAction *aTimelineNodeExpandAll = nullptr;
    QAction *aTimelineNodeCollapseAll = nullptr;

    // The node's data; null for an item that is no timeline node.
    static TTimeLineData *Data(QTreeWidgetItem *node);
    // Puts the root "All images" into the empty tree, unread.
    void FillTimeLine();
    void SetTimeLineNodeText(QTreeWidgetItem *node);
    // A year or month takes the count; a node whose children were read has them brought in step with the catalogue.
    // Throws vimbrel::db::Error when the catalogue cannot be read.
    void RefreshTimeLineNode(QTreeWidgetItem *node, int count);
    void DeleteTimeLineNode(QTreeWidgetItem *node);

    // The tree's events and the menu's commands.
    void tvTimeLineExpanding(QTreeWidgetItem *node);
    void tvTimeLineChange();
    void tvTimeLineClick();
    void aRefreshCrrTimeLineNodeExecute();
    void aTimelineNodeExpandAllExecute();
    void aTimelineNodeCollapseAllExecute();

    // Texts of the menu and the nodes in the interface language.
    void ApplyLanguage();

signals:
    // A node is about to be shown: what follows the timeline's start (sort context, paste commands) follows now.
    void TimeLineChanging();
    // The node shown changed (the caption and the file information follow).
    void TimeLineChanged();

private:
    QTreeWidgetItem *newNode(NodeKind kind, int value, int count);
    // Reads a year's or month's children (or the root's years) unless read already; false when the catalogue
    // could not be read.
    bool listChildren(QTreeWidgetItem *node);
    void expandAll(QTreeWidgetItem *node);
    void deleteNode(QTreeWidgetItem *node);
    // The year, month and day of a node (0 for what it does not have).
    static void dateOf(QTreeWidgetItem *node, int &year, int &month, int &day);
    QString monthName(int month) const;
    void reportError(const std::exception &error);

    QTreeWidget *m_tree = nullptr;
    // The node whose files are shown.
    QTreeWidgetItem *m_shownNode = nullptr;
    bool m_deleting = false;
    QStringList m_months;
    QString m_allImages = QStringLiteral("All images");
    QString m_count = QStringLiteral("Count");
    QString m_timeLine = QStringLiteral("TimeLine");
    QString m_currentYear = QStringLiteral("Current year");
    QString m_currentMonth = QStringLiteral("Current month");
    QString m_currentDate = QStringLiteral("Current date");
};
