#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QWidget;

namespace vimbrel::skin {

// A caption placed beside a control, as a sibling in the control's parent. Inactive (no label) until
// setActive(true). The control decides when it is re-placed, shown and enabled (after its own moves,
// resizes, visibility and enabled changes). Owned by the control; main thread.
class BoundLabel {
public:
    enum class Side { Left, Top, Right, Bottom };

    explicit BoundLabel(QWidget *control);
    ~BoundLabel();
    BoundLabel(const BoundLabel &) = delete;
    BoundLabel &operator=(const BoundLabel &) = delete;

    bool isActive() const { return m_label != nullptr; }
    // Creating the label needs the control to have a parent; without one the label stays inactive.
    void setActive(bool active);

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    Side side() const { return m_side; }
    void setSide(Side side);
    int indent() const { return m_indent; }
    void setIndent(int indent);

    // Null while inactive.
    QLabel *label() const;

    // Puts the label beside the control (mirrored for right-to-left), its visibility following the control's.
    void place();
    void setEnabled(bool enabled);
    void setLayoutDirection(Qt::LayoutDirection direction);

private:
    QWidget *m_control;
    QPointer<QLabel> m_label;
    QString m_caption;
    Side m_side = Side::Left;
    int m_indent = 4;
};

} // namespace vimbrel::skin
