/*
 * Builds the Filters page: check-box trees for rating, albums and people plus a name mask box, all
 * in a frame bar, and turns their state into a TFilterSettings. Changes in any tree, the name
 * frame's delayed MaskChanged and a click on "Use Filter" are all forwarded as
 * TFilterPanel::RefilterRequested. Settings() reads the frames only while the box is checked. The
 * box also drives the UseFilter flag and whether the frames are enabled; both start off at
 * construction.
 */
#include "mainwindow/filters/FilterFrames.h"

#include "controls/FrameBar.h"
#include "mainwindow/AlbumTree.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {

// `count` gold stars in a row (none: an empty outline), for the rating nodes.
QIcon starsIcon(int count)
{
    // Each star fits an 11-pixel square. The picture is five squares wide (55 x 11), the icon size
    // TChoiceTree sets, so every rating icon has the same width whatever its star count.
    constexpr int kStar = 11;
    QPixmap picture(kStar * 5, kStar);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath star;
    // Ten points alternate between the outer radius 5.5 and the inner radius of about 2.44. They
    // start straight up (-pi/2) and turn 36 degrees each step, tracing a five-pointed star centred
    // in the first square.
    for (int i = 0; i < 10; ++i) {
        const double radius = i % 2 == 0 ? kStar / 2.0 : kStar / 4.5;
        const double angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(kStar / 2.0 + radius * std::cos(angle), kStar / 2.0 + radius * std::sin(angle));
        i == 0 ? star.moveTo(point) : star.lineTo(point);
    }
    star.closeSubpath();
    // At least one star is drawn. With count 0 the loop still runs once with a transparent brush,
    // giving the empty outline; with count 3 the path is drawn at x offsets 0, 11 and 22.
    for (int i = 0; i < std::max(count, 1); ++i) {
        painter.setPen(QColor(0xc8, 0x96, 0x1e));
        painter.setBrush(count > 0 ? QColor(0xf5, 0xc0, 0x2c) : QColor(Qt::transparent));
        painter.drawPath(star.translated(i * kStar, 0));
    }
    return QIcon(picture);
}

} // namespace

QVBoxLayout *FrameLayout(QWidget *frame)
{
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(4);
    return layout;
}

QBoxLayout *HostLayout(QWidget *host)
{
    if (!host->layout()) {
        auto *layout = new QVBoxLayout(host);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    // qobject_cast gives null when the page's existing layout is not a QBoxLayout.
    return qobject_cast<QBoxLayout *>(host->layout());
}

TChoiceTree::TChoiceTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(55, 11));
    // Only column-0 changes raise ChoiceChanged. Changes made under a QSignalBlocker (AddNode,
    // ClearChoices) are not reported as the user's choice.
    connect(this, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *, int column) {
        if (column == 0 && !signalsBlocked()) {
            emit ChoiceChanged();
        }
    });
}

QTreeWidgetItem *TChoiceTree::AddNode(const QString &text, const QIcon &icon)
{
    const QSignalBlocker quiet(this);
    auto *node = new QTreeWidgetItem(this, { text });
    node->setIcon(0, icon);
    // Checkable but not editable, so a double click cannot rename the node. Setting the check
    // state is what makes the box appear.
    node->setFlags((node->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    node->setCheckState(0, Qt::Unchecked);
    return node;
}

void TChoiceTree::ClearChoices()
{
    const QSignalBlocker quiet(this);
    for (QTreeWidgetItemIterator it(this); *it; ++it) {
        (*it)->setCheckState(0, Qt::Unchecked);
    }
}

std::vector<int> TChoiceTree::ChosenIndexes() const
{
    std::vector<int> chosen;
    // Only top-level nodes count, so an index is the node's row: in the rating tree, index i is
    // rating i.
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->checkState(0) == Qt::Checked) {
            chosen.push_back(i);
        }
    }
    return chosen;
}

QList<QTreeWidgetItem *> TChoiceTree::ChosenNodes() const
{
    QList<QTreeWidgetItem *> chosen;
    // QTreeWidgetItemIterator needs a non-const tree; it walks every depth in display order.
    for (QTreeWidgetItemIterator it(const_cast<TChoiceTree *>(this)); *it; ++it) {
        if ((*it)->checkState(0) == Qt::Checked) {
            chosen << *it;
        }
    }
    return chosen;
}

TfrRating::TfrRating(QWidget *parent)
    : QWidget(parent)
    , tvStars(new TChoiceTree(this))
{
    tvStars->setObjectName(QStringLiteral("tvStars"));
    FrameLayout(this)->addWidget(tvStars);
    const char *names[] = { "No Rating", "One Star", "Two Stars", "Three Stars", "Four Stars", "Five Stars" };
    for (int i = 0; i < 6; ++i) {
        tvStars->AddNode(QString::fromLatin1(names[i]), starsIcon(i));
    }
    // Six rows plus a few pixels of frame, so all ratings show without a scroll bar.
    tvStars->setFixedHeight(tvStars->sizeHintForRow(0) * 6 + 6);
}

TfrCategory::TfrCategory(QWidget *parent)
    : QWidget(parent)
    , tvCategories(new TChoiceTree(this))
{
    tvCategories->setObjectName(QStringLiteral("tvCategories"));
    tvCategories->setIconSize(QSize(16, 16));
    FrameLayout(this)->addWidget(tvCategories);
}

TfrPeople::TfrPeople(QWidget *parent)
    : QWidget(parent)
    , tvPeople(new TChoiceTree(this))
{
    tvPeople->setObjectName(QStringLiteral("tvPeople"));
    tvPeople->setIconSize(QSize(16, 16));
    FrameLayout(this)->addWidget(tvPeople);
}

TfrName::TfrName(QWidget *parent)
    : QWidget(parent)
    , lblHelp(new QLabel(QStringLiteral("Name's mask:"), this))
    , edName(new QLineEdit(this))
    , tmrEdit(new QTimer(this))
{
    edName->setObjectName(QStringLiteral("edName"));
    auto *layout = FrameLayout(this);
    layout->addWidget(lblHelp);
    layout->addWidget(edName);
    tmrEdit->setInterval(500);
    tmrEdit->setSingleShot(true);
    // Every keystroke starts the half second again.
    connect(edName, &QLineEdit::textChanged, tmrEdit, qOverload<>(&QTimer::start));
    connect(tmrEdit, &QTimer::timeout, this, &TfrName::tmrEditTimer);
}

void TfrName::tmrEditTimer()
{
    tmrEdit->stop();
    emit MaskChanged();
}

TFilterPanel::TFilterPanel(QWidget *host, QCheckBox *useFilter, QObject *parent)
    : QObject(parent)
    , frName(new TfrName)
    , frRating(new TfrRating)
    , frCategory(new TfrCategory)
    , frPeople(new TfrPeople)
    , m_useFilter(useFilter)
    , m_bar(new vimbrel::controls::TFrameBar(host))
{
    m_bar->setObjectName(QStringLiteral("fbFilterBar"));
    m_bar->AddItem(QStringLiteral("Name"), frName);
    m_bar->AddItem(QStringLiteral("Rating"), frRating);
    m_bar->AddItem(QStringLiteral("Category"), frCategory);
    m_bar->AddItem(QStringLiteral("People"), frPeople);
    HostLayout(host)->addWidget(m_bar);

    // These are forwarded even while "Use Filter" is clear; in that state Settings() gives an
    // empty filter.
    for (TChoiceTree *tree : { frRating->tvStars, frCategory->tvCategories, frPeople->tvPeople }) {
        connect(tree, &TChoiceTree::ChoiceChanged, this, &TFilterPanel::RefilterRequested);
    }
    connect(frName, &TfrName::MaskChanged, this, &TFilterPanel::RefilterRequested);
    // Filtering starts off.
    m_useFilter->setChecked(false);
    m_useFilter->setEnabled(true);
    // UseFilter is kept equal to the box: cleared here and set again in cbUseFilterClick.
    UseFilter.store(false);
    connect(m_useFilter, &QCheckBox::clicked, this, &TFilterPanel::cbUseFilterClick);
    EnableFrames(false);
}

void TFilterPanel::EnableFrames(bool enabled)
{
    // Only the controls that make up the filter are greyed out; the frame bar itself stays usable.
    for (QWidget *control : std::initializer_list<QWidget *> {
             frRating->tvStars, frCategory->tvCategories, frPeople->tvPeople, frName->lblHelp, frName->edName }) {
        control->setEnabled(enabled);
    }
}

void TFilterPanel::cbUseFilterClick()
{
    UseFilter.store(m_useFilter->isChecked());
    EnableFrames(m_useFilter->isChecked());
    emit RefilterRequested();
}

TFilterSettings TFilterPanel::Settings() const
{
    TFilterSettings settings;
    if (!m_useFilter->isChecked()) {
        return settings;
    }
    // Bit i stands for rating i: choosing "No Rating" and "Three Stars" gives 1 | 8 = 9.
    for (int index : frRating->tvStars->ChosenIndexes()) {
        settings.FilterRatingMask |= 1u << index;
    }
    for (QTreeWidgetItem *node : frCategory->tvCategories->ChosenNodes()) {
        // Each checked album node at any depth adds its own id. Checking a parent does not bring
        // in its children.
        settings.FilterAlbums.push_back(node->data(0, kAlbumIdRole).toInt());
    }
    settings.FilterPeopleIndexes = frPeople->tvPeople->ChosenIndexes();
    // The text is always wrapped in stars, so "beach" becomes "*beach*".
    settings.FilterNameMask = u'*' + frName->edName->text() + u'*';
    return settings;
}

void TFilterPanel::UseFilterOn()
{
    // setChecked does not emit clicked, so the handler is called directly to update the flag, the
    // frames and the list.
    m_useFilter->setChecked(true);
    cbUseFilterClick();
}
