/*
 * Draws a row of rating stars after a symbol for no rating, and lets the pointer pick a count.
 * Four 16-pixel pictures are each painted once with a mask, then composed over the background
 * colour; SetBkColor composes them again. The widget is split into equal cells, cell 0 for the
 * no-rating symbol and cell k for star k, and CellAt maps x to a cell for both hover and press.
 * Hovered stars are drawn fully highlighted, and a timer fades the highlight of stars the pointer
 * has left, one level per tick, through blendLevel.
 */
#include "controls/StarView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace vimbrel::controls {

namespace {

constexpr int kEdge = 16;

QPainterPath starPath(double radius)
{
    // Centred in the picture and lowered by 0.6 pixels.
    return StarPath(QPointF(kEdge / 2.0, kEdge / 2.0 + 0.6), radius);
}

QImage blank(const QColor &colour)
{
    QImage image(kEdge, kEdge, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A star lit from the upper left: face colours from light to dark, outlined in edge.
QImage starPicture(const QColor &light, const QColor &dark, const QColor &edge)
{
    // The picture starts filled with the edge colour and the face, radius 6.3, is painted over it;
    // the mask, radius 7.4, later keeps a thin ring of that colour as the outline.
    QImage image = blank(edge);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient face(3, 2, 13, 14);
    face.setColorAt(0, light);
    face.setColorAt(1, dark);
    painter.fillPath(starPath(6.3), face);
    return image;
}

QImage starMask(double radius)
{
    QImage image = blank(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // White inside the star and black outside, with antialiased grey along the edge.
    painter.fillPath(starPath(radius), Qt::white);
    return image;
}

// Each colour channel of base moved towards over by mask / 255.
QImage composeOver(const QImage &picture, const QImage &mask, const QColor &background)
{
    QImage out(picture.size(), QImage::Format_RGB32);
    const int bg[3] = { background.blue(), background.green(), background.red() };
    for (int y = 0; y < out.height(); ++y) {
        const auto *p = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        const auto *m = reinterpret_cast<const QRgb *>(mask.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const int pc[3] = { qBlue(p[x]), qGreen(p[x]), qRed(p[x]) };
            const int mc[3] = { qBlue(m[x]), qGreen(m[x]), qRed(m[x]) };
            int c[3];
            for (int k = 0; k < 3; ++k) {
                // A white mask keeps the picture, black gives the background, and grey mixes them:
                // background 255, picture 0 and mask 128 give 255 + (-255 * 128) / 255 = 127, the
                // integer division truncating toward zero.
                c[k] = bg[k] + (pc[k] - bg[k]) * mc[k] / 255;
            }
            o[x] = qRgb(c[2], c[1], c[0]);
        }
    }
    return out;
}

// w = level / 10 of the highlight over the base, rounded per channel.
QImage blendLevel(const QImage &base, const QImage &highlight, int level)
{
    QImage out = base.copy();
    // Level 10 gives the highlight and 0 the base: level 5 with highlight 255 and base 100 gives
    // 127.5 + 50 = 177.5, which rounds to 178.
    const double w = level * 0.1;
    // Pixels outside the smaller of the two images keep the base.
    const int width = std::min(base.width(), highlight.width());
    const int height = std::min(base.height(), highlight.height());
    for (int y = 0; y < height; ++y) {
        const auto *b = reinterpret_cast<const QRgb *>(base.constScanLine(y));
        const auto *h = reinterpret_cast<const QRgb *>(highlight.constScanLine(y));
        auto *o = reinterpret_cast<QRgb *>(out.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const auto mix = [w](int hc, int bc) { return int(std::nearbyint(w * hc + (1 - w) * bc)); };
            o[x] = qRgb(mix(qRed(h[x]), qRed(b[x])), mix(qGreen(h[x]), qGreen(b[x])), mix(qBlue(h[x]), qBlue(b[x])));
        }
    }
    return out;
}

} // namespace

QPainterPath StarPath(const QPointF &centre, qreal radius)
{
    QPainterPath path;
    for (int i = 0; i < 10; ++i) {
        // Ten points alternate between the outer radius and 0.45 of it, starting straight up and
        // turning 36 degrees each step.
        const qreal r = (i % 2 == 0) ? radius : radius * 0.45;
        const qreal angle = -M_PI / 2 + i * M_PI / 5;
        const QPointF point(centre.x() + r * std::cos(angle), centre.y() + r * std::sin(angle));
        if (i == 0) {
            path.moveTo(point);
        } else {
            path.lineTo(point);
        }
    }
    path.closeSubpath();
    return path;
}

TStarView::TStarView(QWidget *parent)
    : QWidget(parent)
{
    m_sources[SelStar] = starPicture(QColor(255, 214, 92), QColor(230, 132, 18), QColor(150, 82, 8));
    m_masks[SelStar] = starMask(7.4);
    m_sources[DeselStar] = starPicture(QColor(168, 168, 168), QColor(110, 110, 110), QColor(62, 62, 62));
    // The grey star reuses the selected star's mask, so both have the same outline.
    m_masks[DeselStar] = m_masks[SelStar];
    {
        // Bright yellow with a soft glow around it.
        QImage glow = blank(QColor(255, 170, 30));
        QPainter painter(&glow);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient face(3, 2, 13, 14);
        face.setColorAt(0, QColor(255, 255, 210));
        face.setColorAt(1, QColor(255, 222, 60));
        painter.fillPath(starPath(6.6), face);
        painter.end();
        m_sources[HighStar] = glow;
        QImage mask = blank(Qt::black);
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        // The mask's radial gradient lets a faint glow of the orange fill show around the star,
        // fading to the background by radius 8, while the star itself stays fully opaque.
        QRadialGradient halo(QPointF(8, 8.6), 8);
        halo.setColorAt(0, QColor(150, 150, 150));
        halo.setColorAt(1, Qt::black);
        maskPainter.fillRect(mask.rect(), halo);
        maskPainter.fillPath(starPath(7.4), Qt::white);
        m_masks[HighStar] = mask;
    }
    {
        // A grey star behind a red prohibition sign.
        QImage none = starPicture(QColor(150, 150, 150), QColor(100, 100, 100), QColor(60, 60, 60));
        QPainter painter(&none);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(QColor(220, 30, 30), 1.8));
        painter.drawEllipse(QRectF(2.2, 2.2, 11.6, 11.6));
        painter.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
        painter.end();
        m_sources[NoneStar] = none;
        QImage mask = starMask(6.6);
        QPainter maskPainter(&mask);
        maskPainter.setRenderHint(QPainter::Antialiasing);
        // The mask strokes are wider than the 1.8-pixel red strokes so the whole sign is kept.
        maskPainter.setPen(QPen(Qt::white, 2.6));
        maskPainter.drawEllipse(QRectF(2.2, 2.2, 11.6, 11.6));
        maskPainter.drawLine(QPointF(4.2, 4.2), QPointF(11.8, 11.8));
        m_masks[NoneStar] = mask;
    }
    // Holds one fade level per star; SetStarsNum resizes it.
    m_fadeLevels.assign(1, 0);
    // Wide enough for the no-rating cell and one star.
    resize(m_sources[NoneStar].width() + m_sources[SelStar].width(),
        std::max(m_sources[NoneStar].height(), m_sources[SelStar].height()));
    setMouseTracking(true);
    m_fadeTimer.setInterval(kFadeIntervalMs);
    connect(&m_fadeTimer, &QTimer::timeout, this, &TStarView::FadeTimerTick);
    composePictures();
}

void TStarView::composePictures()
{
    for (int i = 0; i < PictureCount; ++i) {
        // The background is baked into each composed picture.
        m_composed[i] = composeOver(m_sources[i], m_masks[i], m_bkColor);
    }
}

void TStarView::SetStarsNum(int value)
{
    // At least one star; the fade levels are reset, and the widget grows to fit but never shrinks.
    m_starsNum = value > 0 ? value : 1;
    m_fadeLevels.assign(std::size_t(m_starsNum), 0);
    const int starWidth = m_sources[SelStar].width();
    const int needWidth = m_sources[NoneStar].width() + m_starsNum * starWidth;
    const int needHeight = std::max(m_sources[NoneStar].height(), m_sources[SelStar].height());
    if (width() < needWidth || height() < needHeight) {
        resize(std::max(width(), needWidth), std::max(height(), needHeight));
    }
    update();
}

void TStarView::SetStarsSelected(int value)
{
    m_starsSelected = value;
    update();
}

void TStarView::SetBkColor(const QColor &value)
{
    m_bkColor = value;
    composePictures();
    update();
}

int TStarView::FadeLevel(int star) const
{
    if (star < 1 || star > m_starsNum) {
        return 0;
    }
    return m_fadeLevels[std::size_t(star - 1)];
}

int TStarView::CellAt(int x) const
{
    // Cells are width / (stars + 1), rounded: a 96-pixel control with 5 stars has 16-pixel cells,
    // so x = 40 is cell 2 and x from 0 to 15 is cell 0, no stars.
    const int cell = int(std::nearbyint(double(width()) / (m_starsNum + 1)));
    // A control narrower than half a cell per star has no cells to hit.
    if (cell <= 0 || x < 0) {
        return 0;
    }
    // Points past the last cell count as the last star.
    return std::clamp(x / cell, 0, m_starsNum);
}

QImage TStarView::Render() const
{
    QImage canvas(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    canvas.fill(m_bkColor);
    QPainter painter(&canvas);
    const int cell = int(std::nearbyint(double(width()) / (m_starsNum + 1)));
    const QImage &none = m_composed[NoneStar];
    painter.drawImage((cell - none.width()) / 2, (height() - none.height()) / 2, none);
    const int starWidth = m_composed[SelStar].width();
    const int starTop = (height() - m_composed[SelStar].height()) / 2;
    // Each picture is centred in its cell.
    const auto left = [&](int star) { return star * cell + (cell - starWidth) / 2; };
    const int hover = std::min(m_hoverCount, m_starsNum);
    const int selected = std::min(m_starsSelected, m_starsNum);
    // Stars up to the hover count are drawn fully highlighted; the next ones up to the selection
    // use the selected picture and the rest the grey one, each blended towards the highlight by
    // its fade level.
    for (int star = 1; star <= hover; ++star) {
        painter.drawImage(left(star), starTop, m_composed[HighStar]);
    }
    for (int star = hover + 1; star <= selected; ++star) {
        painter.drawImage(left(star), starTop, blendLevel(m_composed[SelStar], m_composed[HighStar], FadeLevel(star)));
    }
    for (int star = std::max(hover, selected) + 1; star <= m_starsNum; ++star) {
        painter.drawImage(
            left(star), starTop, blendLevel(m_composed[DeselStar], m_composed[HighStar], FadeLevel(star)));
    }
    return canvas;
}

void TStarView::paintEvent(QPaintEvent *)
{
    // Guards against painting again while a paint is in progress.
    if (m_painting) {
        return;
    }
    m_painting = true;
    const QImage canvas = Render();
    QPainter painter(this);
    painter.drawImage(0, 0, canvas);
    m_painting = false;
}

void TStarView::hoverAt(int x)
{
    const int n = CellAt(x);
    if (n == m_hoverCount) {
        return;
    }
    m_hoverCount = n;
    for (int star = 1; star <= n; ++star) {
        // Hovered stars start at full highlight, and the timer lowers them once the pointer leaves
        // them.
        m_fadeLevels[std::size_t(star - 1)] = kFadeSteps;
    }
    m_fadeTimer.start();
    update();
}

void TStarView::mouseMoveEvent(QMouseEvent *event)
{
    QWidget::mouseMoveEvent(event);
    hoverAt(int(event->position().x()));
}

void TStarView::mousePressEvent(QMouseEvent *event)
{
    const int n = CellAt(int(event->position().x()));
    event->accept();
    // Pressing the count that is already selected changes nothing and raises no signal.
    if (n == m_starsSelected) {
        return;
    }
    // The signal carries the new count before m_starsSelected is updated.
    emit OnStarsSelected(n);
    m_starsSelected = n;
    update();
}

void TStarView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    // With no star hovered, every star starts fading.
    m_hoverCount = 0;
    m_fadeTimer.start();
    update();
}

void TStarView::FadeTimerTick()
{
    bool changed = false;
    // Only stars beyond the hover count fade, one level per tick, and the timer stops once no
    // level changes.
    for (int star = m_hoverCount + 1; star <= m_starsNum; ++star) {
        int &level = m_fadeLevels[std::size_t(star - 1)];
        if (level > 0) {
            --level;
            changed = true;
        }
    }
    if (!changed) {
        m_fadeTimer.stop();
    }
    update();
}

} // namespace vimbrel::controls
