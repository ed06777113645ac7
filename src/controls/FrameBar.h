#pragma once

#include <QWidget>

#include <vector>

class QToolButton;
class QVBoxLayout;

namespace vimbrel::controls {

// A column of titled frames, each folding away under its title bar. Folding only hides a frame: the frame and
// what the user set in it stay. The bar does not own the frames' lifetime beyond Qt's parenting. Main thread.
class TFrameBar : public QWidget {
    Q_OBJECT
public:
    explicit TFrameBar(QWidget *parent = nullptr);

    // Adds a frame under a title bar (the frame is re-parented into the bar); its index.
    int AddItem(const QString &caption, QWidget *frame);
    int Count() const { return int(m_items.size()); }
    QWidget *Frame(int index) const { return m_items.at(std::size_t(index)).frame; }
    QToolButton *TitleButton(int index) const { return m_items.at(std::size_t(index)).title; }
    QString Caption(int index) const;
    void SetCaption(int index, const QString &caption);
    bool Expanded(int index) const;
    void SetExpanded(int index, bool expanded);

signals:
    void ItemToggled(int index, bool expanded);

private:
    struct Item {
        QToolButton *title;
        QWidget *frame;
    };
    QVBoxLayout *m_layout;
    std::vector<Item> m_items;
};

} // namespace vimbrel::controls
