/*
 * Keeps a QLabel beside a control as a sibling in the control's parent widget. setActive(true)
 * creates the label with the control as its buddy, and setActive(false) and the destructor delete
 * it. Every change of caption, side, indent or direction calls place(), which sizes the label and
 * moves it next to the control's geometry. The caption is kept while the label is inactive, so a
 * later activation shows it.
 */
#include "platform/skin/BoundLabel.h"

#include <QLabel>

namespace vimbrel::skin {

BoundLabel::BoundLabel(QWidget *control)
    : m_control(control)
{
}

BoundLabel::~BoundLabel()
{
    // The label is a child of the control's parent, not of this object, so it has to be deleted
    // here explicitly.
    delete m_label.data();
}

void BoundLabel::setActive(bool active)
{
    if (active == isActive()) {
        return;
    }
    if (!active) {
        delete m_label.data();
        return;
    }
    // Without a parent widget there is nowhere to put the label, so it stays inactive and a later
    // call can try again.
    if (!m_control->parentWidget()) {
        return;
    }
    m_label = new QLabel(m_caption, m_control->parentWidget());
    m_label->setObjectName(m_control->objectName() + QStringLiteral("BoundLabel"));
    m_label->setBuddy(m_control);
    m_label->setLayoutDirection(m_control->layoutDirection());
    place();
}

void BoundLabel::setCaption(const QString &caption)
{
    m_caption = caption;
    if (m_label) {
        m_label->setText(caption);
        place();
    }
}

void BoundLabel::setSide(Side side)
{
    m_side = side;
    place();
}

void BoundLabel::setIndent(int indent)
{
    m_indent = indent;
    place();
}

QLabel *BoundLabel::label() const
{
    return m_label.data();
}

void BoundLabel::place()
{
    if (!m_label) {
        return;
    }
    // The label follows the control when the control has moved to another parent.
    if (m_label->parentWidget() != m_control->parentWidget() && m_control->parentWidget()) {
        m_label->setParent(m_control->parentWidget());
    }
    m_label->adjustSize();
    const QRect control = m_control->geometry();
    const QSize size = m_label->size();
    Side side = m_side;
    if (m_control->layoutDirection() == Qt::RightToLeft) {
        // In a right-to-left layout Left and Right swap, while Top and Bottom stay.
        side = side == Side::Left ? Side::Right : (side == Side::Right ? Side::Left : side);
    }
    const int middleY = control.top() + (control.height() - size.height()) / 2;
    switch (side) {
    case Side::Left:
        // Take a control at (100,20) sized 80x24, a label of 40x16 and an indent of 4. Left puts
        // the label at (56,24). Right puts it at x 179 + 1 + 4 = 184, since right() is left +
        // width - 1.
        m_label->move(control.left() - m_indent - size.width(), middleY);
        break;
    case Side::Right:
        m_label->move(control.right() + 1 + m_indent, middleY);
        break;
    case Side::Top:
        m_label->move(control.left(), control.top() - m_indent - size.height());
        break;
    case Side::Bottom:
        m_label->move(control.left(), control.bottom() + 1 + m_indent);
        break;
    }
    // The label shows or hides with the control, judged against their common parent.
    m_label->setVisible(m_control->isVisibleTo(m_control->parentWidget()));
}

void BoundLabel::setEnabled(bool enabled)
{
    // Only an existing label changes; a label created later starts enabled.
    if (m_label) {
        m_label->setEnabled(enabled);
    }
}

void BoundLabel::setLayoutDirection(Qt::LayoutDirection direction)
{
    if (m_label) {
        m_label->setLayoutDirection(direction);
        place();
    }
}

} // namespace vimbrel::skin
