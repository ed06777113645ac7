#pragma once

#include <QSplitter>

// A splitter beside a side panel: a double click on its handle says so, so that the window can hide the panel.
class TPanelSplitter : public QSplitter {
    Q_OBJECT
public:
    explicit TPanelSplitter(Qt::Orientation orientation, QWidget *parent = nullptr);

signals:
    void DoubleClicked();

protected:
    QSplitterHandle *createHandle() override;
};
