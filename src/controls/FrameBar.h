#pragma once

#include <QScrollArea>

#include <vector>

class QToolButton;
class QVBoxLayout;

namespace vimbrel::controls {

// A column of titled frames, each folding away under its title bar, scrolled when taller or wider than the bar
// (so it never widens its panel). Folding only hides a frame: the frame and what the user set in it stay. Main
// thread.
class TFrameBar : public QScrollArea {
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
    QWidget *m_content;
    QVBoxLayout *m_layout;
    std::vector<Item> m_items;
};

} // namespace vimbrel::controls
