/*
 * Draws a dial, either a circle or a wedge, with optional ticks and a needle at a floating-point
 * position, and lets a press or a drag set that position. Angles run clockwise from nine o'clock,
 * moved by Shift and mirrored by Inverted. PointToAngle and AngleToPoint convert between these
 * angles and pixels around Center. Each change emits OnChange at once and restarts a single-shot
 * timer, so OnDelayChange comes once the changes pause.
 */
#include "controls/Compass.h"

#include "platform/skin/Colors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vimbrel::controls {

namespace {

constexpr skin::BgrColor kCircleColor = 0xEFD3C6;
constexpr double kPi = std::numbers::pi;

} // namespace

TCompass::TCompass(QWidget *parent)
    : QWidget(parent)
    , m_circleColor(skin::fromBgr(kCircleColor))
    , m_color(skin::fromBgr(skin::clWindow))
{
    m_delayTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &TCompass::DelayTimerTick);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(100, 100);
    // Automatic sizing starts from the 100 by 100 default, so the width starts at 100.
    m_compassWidth = std::min(width(), height());
}

int TCompass::Position() const
{
    // Rounds in the default mode, ties to even: 44.5 gives 44, 45.5 gives 46.
    return static_cast<int>(std::nearbyint(m_doublePosition));
}

void TCompass::SetDoublePosition(double value)
{
    // Non-finite values and repeats are dropped without a repaint or a signal; any other value is
    // kept as it is, not wrapped into 0..360.
    if (!std::isfinite(value) || value == m_doublePosition) {
        return;
    }
    m_doublePosition = value;
    Repaint();
    Changed();
}

void TCompass::Changed()
{
    emit OnChange(this);
    // The delayed change comes DelayValue ms after the last change; without a delay there is none.
    m_delayTimer.stop();
    if (m_delayValue > 0) {
        m_delayTimer.start(m_delayValue);
    }
}

void TCompass::DelayTimerTick()
{
    m_delayTimer.stop();
    emit OnDelayChange(this);
}

void TCompass::Repaint()
{
    update();
}

void TCompass::SetShift(int value)
{
    value = std::clamp(value, 0, 360);
    if (value != m_shift) {
        m_shift = value;
        Repaint();
    }
}

void TCompass::SetInverted(bool value)
{
    m_inverted = value;
    Repaint();
}

void TCompass::SetShape(TCompassShape value)
{
    if (value != m_shape) {
        m_shape = value;
        Repaint();
    }
}

void TCompass::SetWedgeAngle(int value)
{
    // Only a wedge-shaped dial shows this angle, so only then is it repainted.
    value = std::clamp(value, 1, 359);
    if (value != m_wedgeAngle) {
        m_wedgeAngle = value;
        if (m_shape == csWedge) {
            Repaint();
        }
    }
}

void TCompass::SetShowTicks(bool value)
{
    m_showTicks = value;
    Repaint();
}

void TCompass::SetFrequency(int value)
{
    // At least 1, so the tick loop in paintEvent always advances.
    value = std::clamp(value, 1, 360);
    if (value != m_frequency) {
        m_frequency = value;
        Repaint();
    }
}

void TCompass::SetTickLength(int value)
{
    value = std::max(1, value);
    if (value != m_tickLength) {
        m_tickLength = value;
        Repaint();
    }
}

void TCompass::SetTickColor(const QColor &value)
{
    if (value != m_tickColor) {
        m_tickColor = value;
        Repaint();
    }
}

void TCompass::SetCircleColor(const QColor &value)
{
    m_circleColor = value;
    Repaint();
}

void TCompass::SetColor(const QColor &value)
{
    m_color = value;
    Repaint();
}

void TCompass::SetCompassSize(TCompassSize value)
{
    if (value != m_compassSize) {
        m_compassSize = value;
        // Switching to automatic takes the smaller side at once; switching to custom keeps the
        // current width until SetCompassWidth changes it.
        if (value == csAutomatic) {
            m_compassWidth = std::min(width(), height());
            Repaint();
        }
    }
}

void TCompass::SetCompassWidth(int value)
{
    // Ignored unless the size is custom; a negative width is stored as 0.
    if (m_compassSize == csCustom && value != m_compassWidth) {
        m_compassWidth = std::max(0, value);
        Repaint();
    }
}

void TCompass::SetHorizPos(THorizontalPosition value)
{
    if (value != m_horizPos) {
        m_horizPos = value;
        Repaint();
    }
}

void TCompass::SetVertPos(TVerticalPosition value)
{
    if (value != m_vertPos) {
        m_vertPos = value;
        Repaint();
    }
}

void TCompass::SetCenterX(int value)
{
    if (value != m_centerX) {
        m_centerX = value;
        Repaint();
    }
}

void TCompass::SetCenterY(int value)
{
    if (value != m_centerY) {
        m_centerY = value;
        Repaint();
    }
}

void TCompass::SetDelayValue(int value)
{
    m_delayValue = std::max(0, value);
    m_delayTimer.setInterval(m_delayValue);
    // Zero also stops a pending delay, so no OnDelayChange follows.
    if (m_delayValue == 0) {
        m_delayTimer.stop();
    }
}

QPoint TCompass::Center() const
{
    // The fixed placements put the dial's edge on the widget's edge; for example, a 100-wide dial
    // placed right in a 300-wide widget gets x 250.
    const int half = m_compassWidth / 2;
    int x = m_centerX;
    switch (m_horizPos) {
    case hpLeft:
        x = half;
        break;
    case hpCenter:
        x = width() / 2;
        break;
    case hpRight:
        x = width() - half;
        break;
    case hpCustom:
        break;
    }
    int y = m_centerY;
    switch (m_vertPos) {
    case vpTop:
        y = half;
        break;
    case vpCenter:
        y = height() / 2;
        break;
    case vpBottom:
        y = height() - half;
        break;
    case vpCustom:
        break;
    }
    return { x, y };
}

double TCompass::PointToAngle(QPoint point) const
{
    const QPoint center = Center();
    const double dx = point.x() - center.x();
    const double dy = point.y() - center.y();
    // Gives 0 at nine o'clock, 90 straight up, 180 at three o'clock and 270 straight down, and 0
    // at the centre itself; for example, dx -1 and dy -1 take the last branch, -atan(1) + π/2 =
    // π/4, which is 45 degrees.
    double radians = 0;
    if (dy > 0) {
        radians = dx >= 0 ? -std::atan(dx / dy) + 3 * kPi / 2 : std::atan(dy / dx) + 2 * kPi;
    } else if (dx > 0) {
        radians = std::atan(dy / dx) + kPi;
    } else if (dy == 0) {
        radians = 0;
    } else {
        radians = -std::atan(dx / dy) + kPi / 2;
    }
    // One wrap suffices: the raw angle is below 360 and Shift is at most 360.
    double degrees = radians / (2 * kPi) * 360 - m_shift;
    if (degrees < 0) {
        degrees += 360;
    }
    return m_inverted ? 360 - degrees : degrees;
}

QPoint TCompass::AngleToPoint(double angle, int radius) const
{
    // Inverts PointToAngle: adding half a circle puts 0 at nine o'clock, and with y pointing down,
    // 90 gives sin -1, which is straight up. A negative angle leaves a negative remainder, which
    // cos and sin take as the same direction.
    const double b = m_inverted ? 360 - angle : angle;
    const double whole = std::trunc(b);
    const double theta = ((b - whole + double((static_cast<long long>(whole) + m_shift) % 360)) / 180 + 1) * kPi;
    const QPoint center = Center();
    return center
        + QPoint(static_cast<int>(std::nearbyint(std::cos(theta) * radius)),
            static_cast<int>(std::nearbyint(std::sin(theta) * radius)));
}

void TCompass::SetFromPoint(QPoint point)
{
    double angle = PointToAngle(point);
    // In a wedge an angle beyond it goes to the nearer end.
    if (m_shape == csWedge && angle > m_wedgeAngle) {
        // For example, a 90-degree wedge splits the outside at 90 + 135 = 225, so 200 goes to 90
        // and 300 goes to 0.
        angle = angle <= m_wedgeAngle + (360 - m_wedgeAngle) / 2 ? m_wedgeAngle : 0;
    }
    SetDoublePosition(angle);
}

void TCompass::mousePressEvent(QMouseEvent *event)
{
    SetFromPoint(event->position().toPoint());
    m_dragging = true;
    event->accept();
}

void TCompass::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging) {
        SetFromPoint(event->position().toPoint());
    }
    event->accept();
}

void TCompass::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    event->accept();
}

void TCompass::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_compassSize == csAutomatic) {
        m_compassWidth = std::min(width(), height());
    }
}

void TCompass::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    // The image is filled with the background colour because the widget is marked opaque and must
    // cover all of itself.
    QImage picture(size() * ratio, QImage::Format_RGB32);
    picture.setDevicePixelRatio(ratio);
    picture.fill(m_color);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const auto shade = [this](int n) { return skin::shadeColor(m_circleColor, -n); };
    const int half = m_compassWidth / 2;
    const QPoint center = Center();
    const QRect square(center.x() - half, center.y() - half, m_compassWidth, m_compassWidth);

    if (m_shape == csCircle) {
        // A copy 2 pixels larger at the same top-left shows as a shade below and to the right of
        // the dial.
        const QRect dial = square.adjusted(2, 2, -2, -2);
        painter.setPen(shade(15));
        painter.setBrush(shade(15));
        painter.drawEllipse(QRect(dial.topLeft(), dial.size() + QSize(2, 2)));
        painter.setPen(shade(50));
        painter.setBrush(m_circleColor);
        painter.drawEllipse(dial);
    } else {
        // Qt counts angles counter-clockwise from three o'clock in sixteenths of a degree.
        const double start = -(double((m_inverted ? 360 : 0) + m_shift) + 180);
        // For example, Shift 0 with a 90-degree wedge starts at Qt's 180 and spans -90, clockwise
        // from nine o'clock to twelve, which matches PointToAngle; the 360 added for Inverted
        // points the same way.
        const double span = m_inverted ? m_wedgeAngle : -m_wedgeAngle;
        painter.setPen(shade(50));
        painter.setBrush(m_circleColor);
        painter.drawPie(square, static_cast<int>(start * 16), static_cast<int>(span * 16));
    }

    if (m_showTicks) {
        // Ticks end inside the dial's 2-pixel margin; in a wedge the loop stops below WedgeAngle,
        // so the far end gets no tick.
        const int radius = (m_compassWidth - 4) / 2;
        const int limit = m_shape == csWedge ? m_wedgeAngle : 360;
        painter.setPen(m_tickColor);
        for (int t = 0; t < limit; t += m_frequency) {
            painter.drawLine(AngleToPoint(t, std::max(0, radius - m_tickLength)), AngleToPoint(t, radius));
        }
    }

    // A dial too small for a needle draws none rather than one pointing backwards.
    const int needle = std::max(0, static_cast<int>(std::nearbyint((half - 2) * 0.8)));
    if (needle > 0) {
        painter.setPen(shade(40));
        painter.setBrush(shade(40));
        painter.drawLine(center, AngleToPoint(m_doublePosition, needle));
        // For example, a 100-pixel dial gives a needle of round(48 × 0.8) = 38 and a tip of
        // round(47.5) = 48, so the arrowhead reaches past the line, with its base 5 degrees to
        // either side.
        const int tip = static_cast<int>(std::nearbyint(needle / 8.0 * 10));
        const QPoint triangle[] = { AngleToPoint(m_doublePosition, tip), AngleToPoint(m_doublePosition + 5, needle),
            AngleToPoint(m_doublePosition - 5, needle) };
        painter.drawPolygon(triangle, 3);
    }
    painter.end();
    QPainter screen(this);
    screen.drawImage(0, 0, picture);
}

} // namespace vimbrel::controls
