#pragma once

#include "controls/VXCommon.h"

#include <QPainter>
#include <QPointer>
#include <QTimer>

class QLabel;
class QSpinBox;

namespace vimbrel::controls {

enum TTrackOrientation { toHorizontal, toVertical };
enum TTickStyle { tkStandard, tkOwnerDraw };
enum TThumbStyle { tsBox, tsPointer };

// A slider: a track with tick marks and a rectangular thumb, painted with the skin or in its own colours, moved
// by dragging, paging or sliding to the pressed point, and by keys; optionally shows its value in a floating
// hint. Turns vertical when taller than wide. Main thread.
class TEnTrackBar : public TVXSkinedControl {
    Q_OBJECT
public:
    explicit TEnTrackBar(QWidget *parent = nullptr);
    ~TEnTrackBar() override;

    int Min() const { return m_min; }
    // Min stays below Max: a Min at or above Max moves Max to Min + 1.
    void SetMin(int value);
    int Max() const { return m_max; }
    // A Max at or below Min moves Min to Max - 1.
    void SetMax(int value);
    int Position() const { return m_position; }
    // Clamped to Min..Max first; a change repaints and raises OnChange.
    void SetPosition(int value);
    TTrackOrientation Orientation() const { return m_orientation; }
    void SetOrientation(TTrackOrientation value);
    int PageSize() const { return m_pageSize; }
    void SetPageSize(int value) { m_pageSize = value; }
    int Frequency() const { return m_frequency; }
    void SetFrequency(int value);
    bool ShowTicks() const { return m_showTicks; }
    void SetShowTicks(bool value);
    TTickStyle TickStyle() const { return m_tickStyle; }
    void SetTickStyle(TTickStyle value);
    int TickWidth() const { return m_tickWidth; }
    void SetTickWidth(int value);
    TThumbStyle ThumbStyle() const { return m_thumbStyle; }
    void SetThumbStyle(TThumbStyle value);
    int TrackWidth() const { return m_trackWidth; }
    void SetTrackWidth(int value);
    QColor TrackColor() const { return m_trackColor; }
    void SetTrackColor(const QColor &value);
    QColor ThumbColor() const { return m_thumbColor; }
    void SetThumbColor(const QColor &value);
    QColor BackColor() const { return m_backColor; }
    void SetBackColor(const QColor &value);
    // Paints in its own colours even under a skin; turning it on resets BackColor.
    bool DefaultPaint() const { return m_defaultPaint; }
    void SetDefaultPaint(bool value);
    QString ThumbBarSection() const { return m_thumbBarSection; }
    void SetThumbBarSection(const QString &value);
    // The thumb's length along the track and its thickness across it.
    int ThumbBarWidth() const { return m_thumbBarWidth; }
    void SetThumbBarWidth(int value);
    int ThumbBarHeight() const { return m_thumbBarHeight; }
    void SetThumbBarHeight(int value);
    // Presses anywhere in the control count, not only on the track.
    bool UseAllTrackBar() const { return m_useAllTrackBar; }
    void SetUseAllTrackBar(bool value) { m_useAllTrackBar = value; }
    bool AllowChangeCursor() const { return m_allowChangeCursor; }
    void SetAllowChangeCursor(bool value) { m_allowChangeCursor = value; }
    // A press off the thumb moves it straight to the pressed point and drags it.
    bool AutoSliding() const { return m_autoSliding; }
    void SetAutoSliding(bool value) { m_autoSliding = value; }
    bool AutoHint() const { return m_autoHint; }
    void SetAutoHint(bool value);

    // Layout, in client coordinates; right and bottom edges exclusive.
    QRect TrackRect() const;
    QRect ThumbRect() const;
    // 0 normal, 1 hot, 2 pressed.
    int ThumbState() const { return m_thumbState; }
    bool Dragging() const { return m_dragging; }
    // The value hint while it is shown (null otherwise).
    QLabel *ValueHint() const { return m_hint; }

    static constexpr int kMargin = 4;

signals:
    void OnChange(QObject *sender);
    // Raised for every tick with tkOwnerDraw; location is the tick's point along the control's edge.
    void OnDrawTick(vimbrel::controls::TEnTrackBar *trackBar, QPainter *canvas, QPoint location, int index);

protected:
    void PaintControl(QImage &picture) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int Range() const { return m_max - m_min; }
    int Extent() const; // the control's length along the track
    int Along(QPoint point) const;
    int PositionAt(QPoint point) const;
    void SkinCommand(skin::SkinCommand command);
    void PlaceHint();
    void ShowHint();
    void HideHint();
    void RestartHintTimer(bool show);

    int m_thumbState = 0;
    int m_max = 10;
    int m_min = 0;
    TTrackOrientation m_orientation = toHorizontal;
    int m_pageSize = 1;
    int m_position = 0;
    TTickStyle m_tickStyle = tkStandard;
    bool m_showTicks = true;
    TThumbStyle m_thumbStyle = tsPointer;
    QColor m_trackColor;
    int m_trackWidth = 8;
    int m_frequency = 1;
    bool m_allowChangeCursor = false;
    bool m_autoSliding = false;
    QPointer<QLabel> m_hint;
    QPoint m_hintPos;
    QTimer m_hintTimer;
    bool m_hintTimerShows = false;
    bool m_autoHint = false;
    QString m_thumbBarSection = QStringLiteral("BUTTON");
    int m_thumbBarWidth = 12;
    int m_thumbBarHeight = 18;
    bool m_useAllTrackBar = false;
    int m_tickWidth = 6;
    QColor m_thumbColor;
    bool m_defaultPaint = false;
    QColor m_backColor;
    bool m_dragging = false;
};

// A track bar on the left and a spin edit on the right kept in step, so a value can be slid or typed. Its height
// is fixed (21 pixels, more when the font needs it). Main thread.
class TsSpinBar : public QFrame {
    Q_OBJECT
public:
    explicit TsSpinBar(QWidget *parent = nullptr);

    int Position() const { return m_position; }
    // Clamped to Min..Max; raises OnChange when the position changes.
    void SetPosition(int value);
    int Min() const { return m_min; }
    void SetMin(int value);
    int Max() const { return m_max; }
    void SetMax(int value);
    int SpinEditWidth() const { return m_spinEditWidth; }
    void SetSpinEditWidth(int value);
    QString TrackBarSection() const { return m_trackBar->SkinData().section(); }
    void SetTrackBarSection(const QString &value) { m_trackBar->SkinData().setSection(value); }

    TEnTrackBar *TrackBar() const { return m_trackBar; }
    QSpinBox *SpinEdit() const { return m_spinEdit; }

signals:
    void OnChange(QObject *sender);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void Arrange();
    void FixHeight();
    void TrackBarChange();
    void SpinEditChange(const QString &text);
    void EditingFinished();
    void Take(int position);

    TEnTrackBar *m_trackBar;
    QSpinBox *m_spinEdit;
    int m_position = 0;
    int m_min = 0;
    int m_max = 100;
    bool m_syncing = false;
    int m_spinEditWidth = 70;
};

} // namespace vimbrel::controls
