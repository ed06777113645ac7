/*
 * Draws the browse views' small pictures at runtime and hands them out by list index. icon() picks
 * a painter by index range (sort arrows, folder pictures scaled from the resources, typed pages,
 * rating strips) and caches each result process-wide by edge and index, so each picture is painted
 * once per size. resourcePicture() registers the resource bundle before its first load, and
 * paintRatingStars() serves the rating strips as well as other callers.
 */
#include "mainwindow/browse/ListImages.h"

#include "controls/StarView.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>
#include <QtMath>

#include <algorithm>

// A static library's resources are registered by hand, or the linker may drop them.
static void initBrowseResources()
{
    Q_INIT_RESOURCE(browse);
}

namespace ListImages {

namespace {

// Grey triangle inside a quarter-edge margin, tip up when ascending: at edge 16 the margin is 4
// and the ascending tip sits at (8, 4) over a base from (4, 12) to (12, 12).
QPixmap arrow(int edge, bool ascending)
{
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal m = edge * 0.25;
    QPolygonF triangle;
    if (ascending) {
        triangle << QPointF(edge / 2.0, m) << QPointF(edge - m, edge - m) << QPointF(m, edge - m);
    } else {
        triangle << QPointF(m, m) << QPointF(edge - m, m) << QPointF(edge / 2.0, edge - m);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(200, 200, 200));
    painter.drawPolygon(triangle);
    return pixmap;
}

// A page with a small landscape, tinted by the type's icon index; without landscape for "no picture".
QPixmap page(int edge, int index)
{
    QPixmap pixmap(edge, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal s = edge / 16.0;
    const QRectF sheet(2.5 * s, 1.5 * s, 11 * s, 13 * s);
    painter.setPen(QPen(QColor(90, 90, 90), std::max<qreal>(1.0, s * 0.8)));
    painter.setBrush(QColor(238, 238, 238));
    painter.drawRect(sheet);
    if (index != 19) {
        // The hue steps 26 degrees per index from index 5: 5 gives 0, 6 gives 26, 18 gives 338, so
        // each picture type gets its own sky colour.
        const QColor sky = QColor::fromHsv(((index - 5) * 26) % 360, 120, 230);
        const QRectF picture(4 * s, 3.5 * s, 8 * s, 8 * s);
        painter.setPen(Qt::NoPen);
        painter.setBrush(sky);
        painter.drawRect(picture);
        QPolygonF hill;
        hill << QPointF(4 * s, 11.5 * s) << QPointF(7 * s, 7.5 * s) << QPointF(9 * s, 9.5 * s)
             << QPointF(10.5 * s, 8 * s) << QPointF(12 * s, 11.5 * s);
        painter.setBrush(sky.darker(170));
        painter.drawPolygon(hill);
    }
    return pixmap;
}

QPixmap ratingStrip(int edge, int rating)
{
    QPixmap pixmap(edge * 5, edge);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    paintRatingStars(painter, pixmap.rect(), rating, true);
    return pixmap;
}

} // namespace

QImage resourcePicture(const char *name)
{
    // The function-local static runs the registration once, on the first call, before any resource
    // is read; a name with no resource yields a null image.
    static const bool registered = (initBrowseResources(), true);
    Q_UNUSED(registered);
    return QImage(QStringLiteral(":/vimbrel/browse/%1.png").arg(QLatin1String(name)));
}

QIcon icon(int index, int edge)
{
    static QHash<quint64, QIcon> cache;
    // Edge in the high 32 bits, index in the low: edge 16 and index 3 give (16 << 32) | 3, so one
    // index keeps a separate entry per size. An index no branch takes caches a null icon.
    const quint64 key = (quint64(edge) << 32) | quint32(index);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
        return *found;
    }
    QIcon result;
    if (index == kSortAscending || index == kSortDescending) {
        result = QIcon(arrow(edge, index == kSortAscending));
    } else if (index == kParentFolder || index == kFolder) {
        const QImage folder = resourcePicture(index == kFolder ? "Folder128" : "Folder128Up");
        result = QIcon(QPixmap::fromImage(folder.scaled(edge, edge, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    } else if (index >= 5 && index <= 19) {
        result = QIcon(page(edge, index));
    } else if (index >= kFirstRating && index <= kFirstRating + 5) {
        result = QIcon(ratingStrip(edge, index - kFirstRating));
    }
    cache.insert(key, result);
    return result;
}

void paintRatingStars(QPainter &painter, const QRect &rect, int rating, bool onDark)
{
    // Each star gets a square cell of the smaller of the height and a fifth of the width: a 100 x
    // 16 rect gives edge 16, an 80-pixel row starting 10 pixels in; below 4 nothing is drawn.
    const qreal edge = std::min<qreal>(rect.height(), rect.width() / 5.0);
    if (edge < 4) {
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal left = rect.left() + (rect.width() - edge * 5) / 2.0;
    const qreal y = rect.top() + rect.height() / 2.0;
    const QColor empty = onDark ? QColor(255, 255, 255, 70) : QColor(0, 0, 0, 60);
    for (int i = 0; i < 5; ++i) {
        const QPainterPath star = vimbrel::controls::StarPath(QPointF(left + edge * (i + 0.5), y), edge * 0.48);
        if (i < rating) {
            painter.fillPath(star, QColor(255, 196, 40));
            painter.strokePath(star, QPen(QColor(150, 100, 0), 0.8));
        } else {
            painter.fillPath(star, empty);
        }
    }
    painter.restore();
}

} // namespace ListImages
