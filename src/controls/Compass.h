#pragma once

#include <QTimer>
#include <QWidget>

namespace vimbrel::controls {

enum TCompassShape { csCircle, csWedge };
enum THorizontalPosition { hpLeft, hpCenter, hpRight, hpCustom };
enum TVerticalPosition { vpTop, vpCenter, vpBottom, vpCustom };
enum TCompassSize { csAutomatic, csCustom };

// An angle picker: a round dial or a wedge with tick marks and a needle dragged to a direction. 0 degrees points
// left, 90 up, 180 right, 270 down (before Shift and Inverted). Reports each change at once and, DelayValue ms
// after the last one, once more. Main thread.
class TCompass : public QWidget {
    Q_OBJECT
public:
    explicit TCompass(QWidget *parent = nullptr);

    double DoublePosition() const { return m_doublePosition; }
    // A change repaints and raises OnChange; NaN and infinities are refused.
    void SetDoublePosition(double value);
    int Position() const;
    void SetPosition(int value) { SetDoublePosition(value); }
    int Shift() const { return m_shift; }
    void SetShift(int value);
    bool Inverted() const { return m_inverted; }
    void SetInverted(bool value);
    TCompassShape Shape() const { return m_shape; }
    void SetShape(TCompassShape value);
    int WedgeAngle() const { return m_wedgeAngle; }
    void SetWedgeAngle(int value);
    bool ShowTicks() const { return m_showTicks; }
    void SetShowTicks(bool value);
    int Frequency() const { return m_frequency; }
    void SetFrequency(int value);
    int TickLength() const { return m_tickLength; }
    void SetTickLength(int value);
    QColor TickColor() const { return m_tickColor; }
    void SetTickColor(const QColor &value);
    QColor CircleColor() const { return m_circleColor; }
    void SetCircleColor(const QColor &value);
    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);
    TCompassSize CompassSize() const { return m_compassSize; }
    void SetCompassSize(TCompassSize value);
    int CompassWidth() const { return m_compassWidth; }
    // Only with csCustom; automatic dials take the smaller of width and height.
    void SetCompassWidth(int value);
    THorizontalPosition HorizPos() const { return m_horizPos; }
    void SetHorizPos(THorizontalPosition value);
    TVerticalPosition VertPos() const { return m_vertPos; }
    void SetVertPos(TVerticalPosition value);
    int CenterX() const { return m_centerX; }
    void SetCenterX(int value);
    int CenterY() const { return m_centerY; }
    void SetCenterY(int value);
    int DelayValue() const { return m_delayValue; }
    // 0 (no delayed change) or the pause in milliseconds before OnDelayChange.
    void SetDelayValue(int value);

    // Stops a pending delayed change.
    void CancelDelayChange() { m_delayTimer.stop(); }
    bool DelayPending() const { return m_delayTimer.isActive(); }
    // What the delay timer does when it runs out: stop, then OnDelayChange.
    void DelayTimerTick();

    QPoint Center() const;
    // The angle a client point gives, with Shift and Inverted applied (no wedge snapping).
    double PointToAngle(QPoint point) const;
    // The point at radius from the centre in the direction of angle.
    QPoint AngleToPoint(double angle, int radius) const;

signals:
    void OnChange(QObject *sender);
    void OnDelayChange(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void Changed();
    void SetFromPoint(QPoint point);
    void Repaint();

    QTimer m_delayTimer;
    QColor m_circleColor;
    bool m_dragging = false;
    bool m_showTicks = false;
    int m_frequency = 90;
    int m_tickLength = 3;
    QColor m_tickColor = Qt::white;
    bool m_inverted = false;
    TCompassShape m_shape = csCircle;
    int m_wedgeAngle = 1;
    int m_centerX = 0;
    int m_centerY = 0;
    THorizontalPosition m_horizPos = hpCenter;
    TVerticalPosition m_vertPos = vpCenter;
    int m_compassWidth = 100;
    TCompassSize m_compassSize = csAutomatic;
    double m_doublePosition = 0;
    int m_delayValue = 0;
    int m_shift = 0;
    QColor m_color;
};

} // namespace vimbrel::controls
