/*
 * Builds a scrolling column of title buttons and frames. The constructor gives the scroll area an
 * inner content widget whose vertical layout ends in a stretch. AddItem inserts each title and
 * frame pair just before that stretch and records it in m_items. Each title's toggled signal runs
 * SetExpanded and then ItemToggled. The title button's checked state is the only record of whether
 * a frame is expanded.
 */
#include "controls/FrameBar.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace vimbrel::controls {

TFrameBar::TFrameBar(QWidget *parent)
    : QScrollArea(parent)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
{
    setFrameShape(QFrame::NoFrame);
    // Lets the content widget take the viewport's width, so frames stretch to the bar instead of
    // keeping their own width.
    setWidgetResizable(true);
    // The frames' trees and lists scroll themselves; the bar follows the panel's width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    // The trailing stretch keeps the items packed at the top when together they are shorter than
    // the viewport.
    m_layout->addStretch(1);
}

int TFrameBar::AddItem(const QString &caption, QWidget *frame)
{
    auto *title = new QToolButton(m_content);
    title->setObjectName(QStringLiteral("frameBarTitle%1").arg(m_items.size()));
    title->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    title->setAutoRaise(true);
    title->setCheckable(true);
    title->setChecked(true);
    title->setArrowType(Qt::DownArrow);
    title->setText(caption);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    frame->setParent(m_content);
    // Before the closing stretch.
    const int at = m_layout->count() - 1;
    m_layout->insertWidget(at, title);
    m_layout->insertWidget(at + 1, frame);
    const int index = int(m_items.size());
    m_items.push_back({ title, frame });
    // The index is captured by value; it stays right because this class only appends to m_items
    // and never removes.
    connect(title, &QToolButton::toggled, this, [this, index](bool expanded) {
        SetExpanded(index, expanded);
        emit ItemToggled(index, expanded);
    });
    return index;
}

QString TFrameBar::Caption(int index) const
{
    // A bad index throws std::out_of_range from at(), as in every accessor here.
    return m_items.at(std::size_t(index)).title->text();
}

void TFrameBar::SetCaption(int index, const QString &caption)
{
    m_items.at(std::size_t(index)).title->setText(caption);
}

bool TFrameBar::Expanded(int index) const
{
    return m_items.at(std::size_t(index)).title->isChecked();
}

void TFrameBar::SetExpanded(int index, bool expanded)
{
    const Item &item = m_items.at(std::size_t(index));
    // When the state really changes, setChecked fires toggled, whose handler calls back into here
    // (a second pass that changes nothing) and emits ItemToggled; from the handler itself
    // setChecked is a no-op.
    item.title->setChecked(expanded);
    item.title->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    item.frame->setVisible(expanded);
}

} // namespace vimbrel::controls
