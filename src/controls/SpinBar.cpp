/*
 * Implements a self-painted slider and a composite widget that pairs it with a spin box. The
 * slider keeps Min below Max and Position clamped between them, and SetPosition is the one path by
 * which keys, presses and drags change the value and raise OnChange. TrackRect and ThumbRect give
 * the layout that painting, PositionAt and the hint placement all share, so the thumb's centre and
 * the ticks line up with the track. The composite passes typed text to the slider and slider moves
 * to the edit, with a syncing flag that stops the two change handlers from feeding each other.
 */
#include "controls/SpinBar.h"

#include "platform/skin/Colors.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vimbrel::controls {

namespace {

constexpr skin::BgrColor kTrackColor = 0xF8EBE4;
constexpr skin::BgrColor kThumbColor = 0xFF8000;
constexpr skin::BgrColor kBackColor = 0xEFD3C6;
// Delay before a pending hint show or hide takes effect; every restart of the timer begins the
// wait again.
constexpr int kHintDelayMs = 300;
// Pixels between the hint's bottom edge and the top of a horizontal thumb.
constexpr int kHintGap = 5;

// Opacity of the plain thumb's fill in the states normal, hot and pressed.
constexpr int kThumbOpacity[] = { 40, 60, 70 };

// A spin edit whose arrows stay within the bar's range while typing may go beyond it.
class BoundedSpinEdit : public QSpinBox {
public:
    using QSpinBox::QSpinBox;
    // These bound only the arrows and stepping, while the box's own range stays the whole int
    // range so typing is never blocked.
    int low = 0;
    int high = 100;
    // Shows value even when the edit holds it already but its text was cleared or typed past the range.
    void rewrite(int value)
    {
        setValue(value);
        lineEdit()->setText(textFromValue(value));
    }
    void stepBy(int steps) override
    {
        // Steps from the current value and clamps to low..high, so a typed 250 with high 100,
        // stepped down once, becomes 100 rather than 249.
        setValue(std::clamp(value() + steps, low, high));
        // Selecting the text lets the next keystroke replace the stepped value.
        selectAll();
    }

protected:
    // Each arrow is enabled only while the value lies strictly inside that side of the range, so
    // at high only the down arrow works.
    StepEnabled stepEnabled() const override
    {
        StepEnabled enabled = StepNone;
        if (value() < high) {
            enabled |= StepUpEnabled;
        }
        if (value() > low) {
            enabled |= StepDownEnabled;
        }
        return enabled;
    }
};

} // namespace

TEnTrackBar::TEnTrackBar(QWidget *parent)
    : TVXSkinedControl(parent)
    , m_trackColor(skin::fromBgr(kTrackColor))
    , m_thumbColor(skin::fromBgr(kThumbColor))
    , m_backColor(skin::fromBgr(kBackColor))
{
    // The track bar draws its own outline.
    SetBorderStyle(bsNone);
    // Strong focus accepts both tab and click focus, which the key handler needs.
    setFocusPolicy(Qt::StrongFocus);
    // Tracking delivers moves with no button pressed, which the hot thumb state and the hover hint
    // depend on.
    setMouseTracking(true);
    resize(200, 50);
    // One timer serves both delayed actions; m_hintTimerShows, set by RestartHintTimer, picks
    // which one runs when it fires.
    m_hintTimer.setSingleShot(true);
    m_hintTimer.setInterval(kHintDelayMs);
    connect(&m_hintTimer, &QTimer::timeout, this, [this] { m_hintTimerShows ? ShowHint() : HideHint(); });
    connect(&Glue(), &SkinGlue::skinCommandHandled, this, &TEnTrackBar::SkinCommand);
}

TEnTrackBar::~TEnTrackBar()
{
    // The hint is a parentless tool-tip window, so it is not deleted with this widget; the
    // QPointer is null when no hint exists.
    delete m_hint;
}

void TEnTrackBar::SetMin(int value)
{
    if (value == m_min) {
        return;
    }
    m_min = value;
    // Restores Min < Max by pushing Max up, so Max 10 with SetMin(15) gives Max 16; only at the
    // int maximum, where Min + 1 would overflow, Min is pulled back to INT_MAX - 1 instead.
    if (m_max <= m_min) {
        m_max = m_min == std::numeric_limits<int>::max() ? m_min : m_min + 1;
        m_min = std::min(m_min, m_max - 1);
    }
    // Reclamps the current position into the new range, which raises OnChange if it moved.
    SetPosition(m_position);
    update();
}

void TEnTrackBar::SetMax(int value)
{
    if (value == m_max) {
        return;
    }
    m_max = value;
    // Mirror of SetMin: Min 5 with SetMax(3) gives Min 2; at the int minimum Max is raised to
    // INT_MIN + 1 instead.
    if (m_min >= m_max) {
        m_min = m_max == std::numeric_limits<int>::min() ? m_max : m_max - 1;
        m_max = std::max(m_max, m_min + 1);
    }
    SetPosition(m_position);
    update();
}

void TEnTrackBar::SetPosition(int value)
{
    value = std::clamp(value, m_min, m_max);
    if (value == m_position) {
        return;
    }
    m_position = value;
    update();
    // With auto hint on, the hint follows every change at once.
    if (m_autoHint) {
        PlaceHint();
        ShowHint();
    }
    emit OnChange(this);
    // Outside a drag the hint hides again after the delay; during a drag it stays until the
    // release restarts the timer.
    if (!m_dragging && m_autoHint) {
        RestartHintTimer(false);
    }
}

void TEnTrackBar::SetOrientation(TTrackOrientation value)
{
    // The thumb keeps its size: length along the track, thickness across it, in either orientation.
    if (value != m_orientation) {
        m_orientation = value;
        update();
    }
}

void TEnTrackBar::SetFrequency(int value)
{
    // A frequency below 1 would stop the tick loop from advancing, so it is raised to 1.
    value = std::max(1, value);
    if (value != m_frequency) {
        m_frequency = value;
        update();
    }
}

void TEnTrackBar::SetShowTicks(bool value)
{
    if (value != m_showTicks) {
        m_showTicks = value;
        update();
    }
}

void TEnTrackBar::SetTickStyle(TTickStyle value)
{
    if (value != m_tickStyle) {
        m_tickStyle = value;
        update();
    }
}

void TEnTrackBar::SetTickWidth(int value)
{
    value = std::max(1, value);
    if (value != m_tickWidth) {
        m_tickWidth = value;
        update();
    }
}

void TEnTrackBar::SetThumbStyle(TThumbStyle value)
{
    if (value != m_thumbStyle) {
        m_thumbStyle = value;
        update();
    }
}

void TEnTrackBar::SetTrackWidth(int value)
{
    value = std::max(4, value);
    if (value != m_trackWidth) {
        m_trackWidth = value;
        update();
    }
}

void TEnTrackBar::SetTrackColor(const QColor &value)
{
    m_trackColor = value;
    update();
}

void TEnTrackBar::SetThumbColor(const QColor &value)
{
    m_thumbColor = value;
    update();
}

void TEnTrackBar::SetBackColor(const QColor &value)
{
    m_backColor = value;
    update();
}

void TEnTrackBar::SetDefaultPaint(bool value)
{
    if (value != m_defaultPaint) {
        m_defaultPaint = value;
        if (value) {
            // Turning default paint on drops any skin-derived back colour; turning it off keeps
            // the current one until the next skin command.
            m_backColor = skin::fromBgr(kBackColor);
        }
        update();
    }
}

void TEnTrackBar::SetThumbBarSection(const QString &value)
{
    m_thumbBarSection = value;
    update();
}

void TEnTrackBar::SetThumbBarWidth(int value)
{
    if (value != m_thumbBarWidth) {
        m_thumbBarWidth = std::max(1, value);
        update();
    }
}

void TEnTrackBar::SetThumbBarHeight(int value)
{
    if (value != m_thumbBarHeight) {
        m_thumbBarHeight = std::max(1, value);
        update();
    }
}

void TEnTrackBar::SetAutoHint(bool value)
{
    // Clears any shown hint and pending timer before the switch, so no hint outlives AutoHint
    // being turned off.
    m_hintTimer.stop();
    HideHint();
    m_autoHint = value;
}

int TEnTrackBar::Extent() const
{
    return m_orientation == toHorizontal ? width() : height();
}

int TEnTrackBar::Along(QPoint point) const
{
    return m_orientation == toHorizontal ? point.x() : point.y();
}

QRect TEnTrackBar::TrackRect() const
{
    // The track is inset by half the thumb plus the margin at each end, so the thumb's centre
    // spans exactly the track: a 200-pixel control with a 12-pixel thumb has a track from 10 to
    // 190.
    const int half = m_thumbBarWidth / 2;
    const int length = std::max(0, Extent() - 2 * (half + kMargin));
    if (m_orientation == toHorizontal) {
        return QRect(half + kMargin, (height() - m_trackWidth) / 2, length, m_trackWidth);
    }
    return QRect((width() - m_trackWidth) / 2, half + kMargin, m_trackWidth, length);
}

QRect TEnTrackBar::ThumbRect() const
{
    // Span is the thumb's travel, and its start is proportional to the position, computed in 64
    // bits so span times range cannot overflow; span 180 and range 0..10 put position 5 at 180 * 5
    // / 10 + 4 = 94, its centre at 100, the track's middle.
    const int span = std::max(0, Extent() - m_thumbBarWidth - 2 * kMargin);
    // An empty range (Max = Min) keeps the thumb at the start.
    const int start = Range() > 0
        ? static_cast<int>(static_cast<qint64>(span) * (m_position - m_min) / Range()) + kMargin
        : kMargin;
    if (m_orientation == toHorizontal) {
        // The thumb is centred across the track; vertical swaps its length and thickness.
        return QRect(start, (height() - m_thumbBarHeight) / 2, m_thumbBarWidth, m_thumbBarHeight);
    }
    return QRect((width() - m_thumbBarHeight) / 2, start, m_thumbBarHeight, m_thumbBarWidth);
}

int TEnTrackBar::PositionAt(QPoint point) const
{
    // Presses and drags map the pointer alike: its place along the track as a share of the range.
    const QRect track = TrackRect();
    const int start = m_orientation == toHorizontal ? track.left() : track.top();
    const int length = m_orientation == toHorizontal ? track.width() : track.height();
    // An empty track maps every point to Min, and points beyond either end give shares below 0 or
    // above 1, which the clamp turns into Min or Max; x = 100 on the track above gives share 0.5
    // and position 5.
    const double share = length > 0 ? double(Along(point) - start) / length : 0.0;
    const double value = std::nearbyint(share * Range() + m_min);
    return static_cast<int>(std::clamp(value, double(m_min), double(m_max)));
}

void TEnTrackBar::PaintControl(QImage &picture)
{
    const skin::SkinManager *manager = Glue().Manager();
    const bool skinned = !m_defaultPaint && Glue().IsSkinned();
    QPainter painter(&picture);
    const QRect track = TrackRect();
    if (skinned) {
        // The painter is ended while PaintBackground draws into the same image, since Qt allows
        // one active painter per device, then begun again for the track section.
        painter.end();
        PaintBackground(picture, QPoint(0, 0));
        painter.begin(&picture);
        manager->paintSection(painter, QStringView(u"EDIT"), track, skin::StateNormal);
    } else {
        const QColor back = hasFocus() ? skin::shadeColor(m_backColor, 10) : m_backColor;
        painter.setPen(skin::shadeColor(m_backColor, -25));
        painter.setBrush(back);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        painter.setPen(skin::shadeColor(m_trackColor, -25));
        painter.setBrush(m_trackColor);
        painter.drawRect(track.adjusted(0, 0, -1, -1));
    }

    if (m_showTicks) {
        const QColor tickColor = skinned ? SkinData().textColor(false) : skin::shadeColor(m_backColor, -70);
        painter.setPen(tickColor);
        const int half = m_thumbBarWidth / 2;
        const int range = Range();
        // Ticks use the thumb's travel, so each falls under the thumb's centre at that value:
        // travel 180 and range 10 give 18 pixels per step, and tick i sits at 10 + 18 * i.
        const double step = range > 0 ? double(Extent() - m_thumbBarWidth - 2 * kMargin) / range : 0.0;
        // A 64-bit counter keeps i += frequency from overflowing when the range is near the int
        // maximum.
        for (qint64 i = 0; i <= range; i += m_frequency) {
            const int p = kMargin + static_cast<int>(std::trunc(double(i) * step));
            if (m_tickStyle == tkOwnerDraw) {
                const QPoint location = m_orientation == toHorizontal ? QPoint(half + p, 0) : QPoint(0, half + p);
                // Owner-drawn ticks hand the painter, the tick's point and its offset from Min to
                // the OnDrawTick handler instead of drawing lines.
                emit OnDrawTick(this, &painter, location, int(i));
                continue;
            }
            if (m_orientation == toHorizontal) {
                painter.drawLine(half + p, kMargin, half + p, kMargin + m_tickWidth - 1);
                // Box thumbs get a second row of ticks on the opposite edge.
                if (m_thumbStyle == tsBox) {
                    painter.drawLine(half + p, height() - kMargin - m_tickWidth, half + p, height() - kMargin - 1);
                }
            } else {
                painter.drawLine(kMargin, half + p, kMargin + m_tickWidth - 1, half + p);
                if (m_thumbStyle == tsBox) {
                    painter.drawLine(width() - kMargin - m_tickWidth, half + p, width() - kMargin - 1, half + p);
                }
            }
        }
    }

    const QRect thumb = ThumbRect();
    if (skinned) {
        // The thumb state 0, 1 or 2 is passed to the skin section as its paint state.
        manager->paintSection(painter, m_thumbBarSection, thumb, m_thumbState);
    } else {
        QColor fill = m_thumbColor;
        // The state indexes the opacity table, clamped to its three entries, so the normal state
        // gets alpha 255 * 40 / 100 = 102.
        fill.setAlpha(255 * kThumbOpacity[std::clamp(m_thumbState, 0, 2)] / 100);
        painter.fillRect(thumb, fill);
        painter.setPen(m_thumbColor);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(thumb.adjusted(0, 0, -1, -1));
    }
}

void TEnTrackBar::SkinCommand(skin::SkinCommand command)
{
    switch (command) {
    case skin::SkinCommand::SkinRemoved:
        // With the skin gone, the default back colour returns unless a custom one is set.
        if (!SkinData().customColor) {
            m_backColor = skin::fromBgr(kBackColor);
        }
        break;
    case skin::SkinCommand::NewSkin:
    case skin::SkinCommand::Refresh:
        // A new or refreshed skin supplies the back colour only when skin painting would be used
        // and no custom colour is set.
        if (Glue().IsSkinned() && !SkinData().customColor && !m_defaultPaint) {
            m_backColor = SkinData().color();
        }
        break;
    case skin::SkinCommand::ParentUpdateEnded:
        break;
    }
    update();
}

void TEnTrackBar::resizeEvent(QResizeEvent *event)
{
    TVXSkinedControl::resizeEvent(event);
    // Orientation follows the shape: taller than wide turns vertical, while a square stays
    // horizontal.
    SetOrientation(width() < height() ? toVertical : toHorizontal);
}

void TEnTrackBar::keyPressEvent(QKeyEvent *event)
{
    const bool horizontal = m_orientation == toHorizontal;
    switch (event->key()) {
    case Qt::Key_PageUp:
        // Page Up raises the value on a horizontal bar but lowers it on a vertical one, whose Min
        // is at the top; Up and Down follow the same rule.
        SetPosition(m_position + (horizontal ? m_pageSize : -m_pageSize));
        break;
    case Qt::Key_PageDown:
        SetPosition(m_position + (horizontal ? -m_pageSize : m_pageSize));
        break;
    case Qt::Key_End:
        SetPosition(m_max);
        break;
    case Qt::Key_Home:
        SetPosition(m_min);
        break;
    case Qt::Key_Left:
        SetPosition(m_position - 1);
        break;
    case Qt::Key_Right:
        SetPosition(m_position + 1);
        break;
    case Qt::Key_Up:
        SetPosition(m_position + (horizontal ? 1 : -1));
        break;
    case Qt::Key_Down:
        SetPosition(m_position + (horizontal ? -1 : 1));
        break;
    default:
        TVXSkinedControl::keyPressEvent(event);
        return;
    }
    // Only handled keys are accepted; others went to the base class above.
    event->accept();
}

void TEnTrackBar::mousePressEvent(QMouseEvent *event)
{
    TVXSkinedControl::mousePressEvent(event);
    // Any button press takes focus so the keys work afterwards.
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const QPoint pos = event->position().toPoint();
    // With UseAllTrackBar the whole control responds, otherwise only the track rectangle.
    const QRect active = m_useAllTrackBar ? rect() : TrackRect();
    // The thumb is checked first, so pressing it starts a drag without changing the value.
    if (ThumbRect().contains(pos)) {
        m_dragging = true;
        m_thumbState = 2;
        update();
    } else if (active.contains(pos)) {
        if (m_autoSliding) {
            m_dragging = true;
            m_thumbState = 2;
            SetPosition(PositionAt(pos));
            update();
        } else {
            // Without auto sliding, a press pages by PageSize towards the side of the thumb's
            // leading edge on which it fell.
            const int thumbStart = Along(ThumbRect().topLeft());
            SetPosition(m_position + (Along(pos) < thumbStart ? -m_pageSize : m_pageSize));
        }
    }
    event->accept();
}

void TEnTrackBar::mouseMoveEvent(QMouseEvent *event)
{
    TVXSkinedControl::mouseMoveEvent(event);
    const QPoint pos = event->position().toPoint();
    const int before = m_thumbState;
    // A drag follows the pointer anywhere, even outside the control, because PositionAt clamps.
    if (m_dragging) {
        m_thumbState = 2;
        SetPosition(PositionAt(pos));
    } else if (ThumbRect().contains(pos)) {
        if (m_allowChangeCursor) {
            setCursor(m_orientation == toHorizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        }
        m_thumbState = 1;
        if (m_autoHint) {
            PlaceHint();
            // Hovering the thumb schedules the hint to appear after the delay, and each move
            // restarts that wait.
            RestartHintTimer(true);
        }
    } else {
        if (m_autoHint) {
            // Moving off the thumb schedules the hint to hide.
            RestartHintTimer(false);
        }
        unsetCursor();
        m_thumbState = 0;
    }
    // Repaints only on a state change, not on every move; moves during a drag repaint through
    // SetPosition.
    if (m_thumbState != before) {
        update();
    }
}

void TEnTrackBar::mouseReleaseEvent(QMouseEvent *event)
{
    TVXSkinedControl::mouseReleaseEvent(event);
    if (m_autoHint) {
        RestartHintTimer(false);
    }
    if (m_dragging) {
        // After a drag the thumb returns to hot if the pointer is still over it, normal otherwise.
        m_thumbState = ThumbRect().contains(event->position().toPoint()) ? 1 : 0;
        update();
    }
    // Only the left button ends a drag, matching the button that starts one.
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
    }
}

void TEnTrackBar::focusInEvent(QFocusEvent *event)
{
    TVXSkinedControl::focusInEvent(event);
    update();
}

void TEnTrackBar::focusOutEvent(QFocusEvent *event)
{
    TVXSkinedControl::focusOutEvent(event);
    update();
}

void TEnTrackBar::changeEvent(QEvent *event)
{
    TVXSkinedControl::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        update();
    }
}

void TEnTrackBar::PlaceHint()
{
    if (!m_hint) {
        // Created on first use and again after each HideHint; it has no parent so it can float as
        // a tool-tip window outside the control.
        m_hint = new QLabel;
        m_hint->setWindowFlags(Qt::ToolTip);
        m_hint->setObjectName(QStringLiteral("ValueHint"));
        m_hint->setForegroundRole(QPalette::ToolTipText);
        m_hint->setBackgroundRole(QPalette::ToolTipBase);
        m_hint->setAutoFillBackground(true);
        m_hint->setMargin(2);
    }
    m_hint->setText(QString::number(m_position));
    // The hint may be no wider than the control, and at least 1 pixel.
    m_hint->setMaximumWidth(std::max(1, width()));
    m_hint->ensurePolished();
    m_hint->adjustSize();
    const QRect thumb = ThumbRect();
    const QSize size = m_hint->size();
    QPoint at;
    if (m_orientation == toHorizontal) {
        // Centred above a horizontal thumb with a 5-pixel gap; to the left of a vertical one, a
        // pixel away and nudged up 4.
        at = QPoint(thumb.center().x() - size.width() / 2, thumb.top() - kHintGap - size.height());
    } else {
        at = QPoint(thumb.left() - 1 - size.width(), thumb.center().y() - size.height() / 2 - 4);
    }
    // Stored in screen coordinates because the label is a top-level window.
    m_hintPos = mapToGlobal(at);
}

void TEnTrackBar::ShowHint()
{
    // Stopping the timer cancels a pending hide.
    m_hintTimer.stop();
    if (!m_hint) {
        PlaceHint();
    }
    // The text is refreshed here too, since the position may have changed since the last
    // placement.
    m_hint->setText(QString::number(m_position));
    m_hint->adjustSize();
    m_hint->move(m_hintPos);
    m_hint->show();
}

void TEnTrackBar::HideHint()
{
    m_hintTimer.stop();
    // Deleting nulls the QPointer, which is how ValueHint reports that no hint is shown.
    delete m_hint;
}

void TEnTrackBar::RestartHintTimer(bool show)
{
    // The flag decides whether the timeout shows or hides, and restarting drops any earlier
    // pending action.
    m_hintTimerShows = show;
    m_hintTimer.start();
}

// TsSpinBar

TsSpinBar::TsSpinBar(QWidget *parent)
    : QFrame(parent)
    , m_trackBar(new TEnTrackBar(this))
    , m_spinEdit(new BoundedSpinEdit(this))
{
    m_trackBar->setObjectName(QStringLiteral("TrackBar"));
    m_spinEdit->setObjectName(QStringLiteral("SpinEdit"));
    m_trackBar->SetDefaultPaint(false);
    m_trackBar->SetAutoSliding(true);
    m_trackBar->SetAutoHint(false);
    m_trackBar->SetTickWidth(2);
    m_trackBar->SetTrackWidth(6);
    m_trackBar->SetThumbBarWidth(8);
    m_trackBar->SetThumbBarHeight(15);
    m_trackBar->SetFrequency(10);
    m_trackBar->SetUseAllTrackBar(true);
    m_trackBar->SkinData().setSection(QStringLiteral("PANEL"));
    // Gives the track bar the composite's Max of 100 in place of its own default of 10.
    m_trackBar->SetMax(m_max);
    // Typing may go past the range; the value is written back clamped when editing ends.
    m_spinEdit->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // Arrow stepping stops at Max, while typing stays free.
    static_cast<BoundedSpinEdit *>(m_spinEdit)->high = m_max;
    m_spinEdit->setValue(m_position);
    connect(m_trackBar, &TEnTrackBar::OnChange, this, &TsSpinBar::TrackBarChange);
    // Every text change, each keystroke included, moves the track bar at once.
    connect(m_spinEdit, &QSpinBox::textChanged, this, &TsSpinBar::SpinEditChange);
    connect(m_spinEdit, &QSpinBox::editingFinished, this, &TsSpinBar::EditingFinished);
    resize(200, 21);
    FixHeight();
    Arrange();
}

void TsSpinBar::FixHeight()
{
    // 21 pixels, or what the font needs to show a number in the edit.
    setFixedHeight(std::max(21, fontMetrics().height() + 6));
}

void TsSpinBar::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        FixHeight();
    }
}

void TsSpinBar::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    Arrange();
}

void TsSpinBar::Arrange()
{
    // The edit takes the right-hand m_spinEditWidth pixels, never more than the whole width, and
    // the track bar gets the rest.
    const int editWidth = std::min(m_spinEditWidth, width());
    m_spinEdit->setGeometry(width() - editWidth, 0, editWidth, height());
    m_trackBar->setGeometry(0, 0, width() - editWidth, height());
}

void TsSpinBar::SetSpinEditWidth(int value)
{
    m_spinEditWidth = value;
    if (width() < value + 10) {
        resize(value + 10, height());
        Arrange();
        return;
    }
    m_spinEditWidth = std::max(10, value);
    Arrange();
}

void TsSpinBar::SetPosition(int value)
{
    value = std::clamp(value, m_min, m_max);
    // Returns early only when the stored position and the shown text both match; otherwise setting
    // the edit's value starts the textChanged chain that moves the track bar and raises OnChange.
    if (m_spinEdit->text() == QString::number(value) && value == m_position) {
        return;
    }
    m_spinEdit->setValue(value);
}

void TsSpinBar::SetMax(int value)
{
    m_max = value;
    m_trackBar->SetMax(value);
    // The track bar may have moved Min to keep Min < Max, so Min is read back and both bounds are
    // copied to the edit's arrows.
    m_min = m_trackBar->Min();
    auto *edit = static_cast<BoundedSpinEdit *>(m_spinEdit);
    edit->low = m_min;
    edit->high = m_trackBar->Max();
    // The track bar has already clamped its position into the new range, and the edit is brought
    // in line with it.
    SetPosition(m_trackBar->Position());
}

void TsSpinBar::SetMin(int value)
{
    m_min = value;
    m_trackBar->SetMin(value);
    m_max = m_trackBar->Max();
    auto *edit = static_cast<BoundedSpinEdit *>(m_spinEdit);
    edit->low = m_trackBar->Min();
    edit->high = m_max;
    SetPosition(m_trackBar->Position());
}

void TsSpinBar::TrackBarChange()
{
    // The flag breaks the loop: setting the edit raises textChanged, whose handler returns while
    // the flag is set.
    if (m_syncing) {
        return;
    }
    m_syncing = true;
    m_spinEdit->setValue(m_trackBar->Position());
    m_syncing = false;
    Take(m_trackBar->Position());
}

void TsSpinBar::SpinEditChange(const QString &text)
{
    // Empty or unparsable text, such as a lone minus sign, leaves the value as it was.
    if (m_syncing || text.trimmed().isEmpty()) {
        return;
    }
    bool ok = false;
    // Parsed with the locale into 64 bits, so numbers past the int range still parse and are
    // clamped rather than rejected.
    const qint64 typed = QLocale().toLongLong(text.trimmed(), &ok);
    if (!ok) {
        return;
    }
    m_syncing = true;
    // The track bar clamps to Min..Max, so 250 typed with Max 100 gives position 100 while the
    // edit still shows 250.
    m_trackBar->SetPosition(
        static_cast<int>(std::clamp<qint64>(typed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
    m_syncing = false;
    Take(m_trackBar->Position());
}

void TsSpinBar::EditingFinished()
{
    // When editing ends, text that differs from the position, like the 250 above, is replaced by
    // 100 under the flag so the rewrite does not feed back.
    if (m_spinEdit->text().trimmed() != QString::number(m_position)) {
        m_syncing = true;
        static_cast<BoundedSpinEdit *>(m_spinEdit)->rewrite(m_position);
        m_syncing = false;
    }
}

void TsSpinBar::Take(int position)
{
    // OnChange is raised once per real change, whichever side caused it.
    if (position != m_position) {
        m_position = position;
        emit OnChange(this);
    }
}

} // namespace vimbrel::controls
