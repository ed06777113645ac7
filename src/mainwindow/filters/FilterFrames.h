#pragma once

#include "catalogue/workers/FileFilter.h"

#include <QTreeWidget>
#include <QWidget>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QLineEdit;
class QTimer;
class QVBoxLayout;

namespace vimbrel::controls {
class TFrameBar;
}

// The column of a filter or search frame, with the frames' margins.
QVBoxLayout *FrameLayout(QWidget *frame);
// The vertical layout of a page that hosts a frame bar (made when the page has none).
QBoxLayout *HostLayout(QWidget *host);

// A tree whose nodes are chosen or not by their check boxes: a press on the box or Space on the selected node
// toggles it, a press on the text only selects. Its nodes cannot be renamed.
class TChoiceTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit TChoiceTree(QWidget *parent = nullptr);
    // A top-level node, not chosen.
    QTreeWidgetItem *AddNode(const QString &text, const QIcon &icon = {});
    // Every node's state back to not chosen, without a change signal.
    void ClearChoices();
    // Positions of the chosen top-level nodes, in order.
    std::vector<int> ChosenIndexes() const;
    // The chosen nodes at every depth, in tree order.
    QList<QTreeWidgetItem *> ChosenNodes() const;

signals:
    // The user chose a node or gave it up.
    void ChoiceChanged();
};

// The rating filter: "No Rating" to "Five Stars", node i for rating i.
class TfrRating : public QWidget {
    Q_OBJECT
public:
    explicit TfrRating(QWidget *parent = nullptr);
    TChoiceTree *tvStars;
};

// The album filter: the album tree's twin, each node holding its album id (0 for "No Albums").
class TfrCategory : public QWidget {
    Q_OBJECT
public:
    explicit TfrCategory(QWidget *parent = nullptr);
    TChoiceTree *tvCategories;
};

// The people filter: one node per person of the people list, node index = the person's index.
class TfrPeople : public QWidget {
    Q_OBJECT
public:
    explicit TfrPeople(QWidget *parent = nullptr);
    TChoiceTree *tvPeople;
};

// The name filter: the list follows the mask half a second after the last keystroke.
class TfrName : public QWidget {
    Q_OBJECT
public:
    explicit TfrName(QWidget *parent = nullptr);
    QLabel *lblHelp;
    QLineEdit *edName;
    QTimer *tmrEdit;
    // The timer's end: the list is filtered again.
    void tmrEditTimer();

signals:
    void MaskChanged();
};

// The Filters page: the four frames in their frame bar and the "Use Filter" box. Says when the shown list is to
// be filtered again and gives the filter the frames stand for. Main thread.
class TFilterPanel : public QObject {
    Q_OBJECT
public:
    // Builds the frame bar into `host` (which keeps its layout); `useFilter` is the page's box.
    TFilterPanel(QWidget *host, QCheckBox *useFilter, QObject *parent = nullptr);

    // The filter the frames stand for (empty while "Use Filter" is clear).
    TFilterSettings Settings() const;
    // "Use Filter" clicked: the process-wide flag follows, the frames are enabled with it, the list is filtered.
    void cbUseFilterClick();
    // A person was chosen from outside (a click on a person's chip): "Use Filter" goes on and the list follows.
    void UseFilterOn();

    vimbrel::controls::TFrameBar *FrameBar() const { return m_bar; }
    TfrName *frName;
    TfrRating *frRating;
    TfrCategory *frCategory;
    TfrPeople *frPeople;

signals:
    // The shown list is to be built again from the source list with Settings().
    void RefilterRequested();

private:
    void EnableFrames(bool enabled);

    QCheckBox *m_useFilter;
    vimbrel::controls::TFrameBar *m_bar;
};
