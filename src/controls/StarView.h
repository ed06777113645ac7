#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace vimbrel::controls {

// The program's star: five points, the first straight up, the inner corners at 0.45 of the radius.
QPainterPath StarPath(const QPointF &centre, qreal radius);

// A rating as a row of stars after one cell that stands for no rating: one click sets the rating, the stars up to
// the pointer light up and those that leave the highlight fade back on a 50 ms timer. Main thread.
class TStarView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeIntervalMs = 50;
    static constexpr int kFadeSteps = 10;

    explicit TStarView(QWidget *parent = nullptr);

    int StarsNum() const { return m_starsNum; }
    // At least 1; widens and heightens the control when it is too small for the stars, never shrinks it.
    void SetStarsNum(int value);
    int StarsSelected() const { return m_starsSelected; }
    // Shows a rating; raises no event.
    void SetStarsSelected(int value);
    QColor BkColor() const { return m_bkColor; }
    void SetBkColor(const QColor &value);

    // The cell under a horizontal position: 0 for the no-rating cell, 1 to StarsNum for the stars.
    int CellAt(int x) const;
    // The star under the pointer (0 when none) and each star's highlight, 0 (normal) to 10 (lit).
    int HoverCount() const { return m_hoverCount; }
    int FadeLevel(int star) const;
    bool FadeTimerActive() const { return m_fadeTimer.isActive(); }
    // One step of the fade timer: stars above the pointer lose a level; the timer stops once nothing changed.
    void FadeTimerTick();
    // The picture the control shows, as a repaint draws it.
    QImage Render() const;

signals:
    // A click chose another rating; StarsSelected still holds the previous one during the call.
    void OnStarsSelected(int starsSel);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    enum Picture { SelStar, DeselStar, HighStar, NoneStar, PictureCount };
    void composePictures();
    void hoverAt(int x);

    int m_starsNum = 1;
    int m_starsSelected = 0;
    int m_hoverCount = 0;
    QColor m_bkColor = Qt::black;
    std::vector<int> m_fadeLevels;
    QImage m_sources[PictureCount];
    QImage m_masks[PictureCount];
    QImage m_composed[PictureCount];
    QTimer m_fadeTimer;
    bool m_painting = false;
};

} // namespace vimbrel::controls
