/*
 * Draws at once, with QPainter, the fixed pictures the 3D scene uses: ten frames of a turning wait
 * spinner, a folder icon, a parent-folder icon with an arrow, a no-picture icon and a text logo.
 * The icons and frames are 128 pixels square and the logo is 256 by 64; all are RGB888 images on a
 * black background.
 */
#include "mainwindow/view3d/Scene3D.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <numbers>

namespace {

constexpr int kEdge = 128;

// RGB888 has no alpha channel, so any pixel the painter leaves is the black fill.
QImage canvas(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(Qt::black);
    return image;
}

// A folder: back with its tab, the front leaf lower and lighter.
void paintFolder(QPainter &p)
{
    // The coordinates are laid out for the 128-pixel box: the back spans 14 to 114 across, and the
    // front leaf is wider at its top edge than at its bottom.
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath back;
    back.moveTo(14, 30);
    back.lineTo(50, 30);
    back.lineTo(58, 40);
    back.lineTo(114, 40);
    back.lineTo(114, 104);
    back.lineTo(14, 104);
    back.closeSubpath();
    p.fillPath(back, QColor(196, 150, 40));
    QPainterPath front;
    front.moveTo(10, 52);
    front.lineTo(118, 52);
    front.lineTo(112, 106);
    front.lineTo(16, 106);
    front.closeSubpath();
    // The front leaf shades from light at its top edge (y 52) to darker at its bottom (y 106).
    QLinearGradient shade(0, 52, 0, 106);
    shade.setColorAt(0, QColor(252, 214, 102));
    shade.setColorAt(1, QColor(226, 172, 52));
    p.fillPath(front, shade);
}

} // namespace

TView3DPictures TView3DPictures::Make()
{
    TView3DPictures pictures;
    // Twelve spokes turning: each frame moves the bright one on by a tenth of a turn.
    for (int frame = 0; frame < 10; ++frame) {
        QImage image = canvas(kEdge, kEdge);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(kEdge / 2.0, kEdge / 2.0);
        for (int spoke = 0; spoke < 10; ++spoke) {
            const int age = (frame - spoke + 10) % 10;
            const int level = 230 - age * 20;
            p.save();
            p.rotate(spoke * 36.0);
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(level, level, level));
            p.drawRoundedRect(QRectF(-5, -44, 10, 22), 5, 5);
            p.restore();
        }
        // The painter must end before the image is copied into the frame array.
        p.end();
        pictures.WaitFrames[std::size_t(frame)] = image;
    }

    pictures.FolderIcon = canvas(kEdge, kEdge);
    {
        QPainter p(&pictures.FolderIcon);
        paintFolder(p);
    }
    pictures.ParentIcon = canvas(kEdge, kEdge);
    {
        QPainter p(&pictures.ParentIcon);
        // The parent icon is the folder with an arrow pointing up on the front leaf.
        paintFolder(p);
        // An arrow up on the front leaf.
        QPainterPath arrow;
        arrow.moveTo(64, 60);
        arrow.lineTo(84, 82);
        arrow.lineTo(72, 82);
        arrow.lineTo(72, 98);
        arrow.lineTo(56, 98);
        arrow.lineTo(56, 82);
        arrow.lineTo(44, 82);
        arrow.closeSubpath();
        p.fillPath(arrow, QColor(120, 80, 10));
    }
    pictures.NoPictureIcon = canvas(kEdge, kEdge);
    {
        QPainter p(&pictures.NoPictureIcon);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(QRect(16, 24, 96, 80), QColor(70, 70, 70));
        p.setPen(QPen(QColor(160, 160, 160), 4));
        p.drawRect(QRect(16, 24, 96, 80));
        // A mountain and a sun, struck through.
        QPainterPath hill;
        hill.moveTo(22, 98);
        hill.lineTo(52, 60);
        hill.lineTo(72, 84);
        hill.lineTo(84, 72);
        hill.lineTo(106, 98);
        hill.closeSubpath();
        p.fillPath(hill, QColor(120, 120, 120));
        p.setBrush(QColor(150, 150, 150));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(88, 44), 8, 8);
        p.setPen(QPen(QColor(210, 60, 60), 7, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(30, 36, 98, 92);
    }
    // The logo's text is centred in its 256 by 64 box and filled with a gradient from light at y
    // 12 to blue-grey at y 52.
    pictures.Logo = canvas(256, 64);
    {
        QPainter p(&pictures.Logo);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(34);
        font.setBold(true);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        p.setFont(font);
        QLinearGradient shade(0, 12, 0, 52);
        shade.setColorAt(0, QColor(235, 240, 250));
        shade.setColorAt(1, QColor(110, 130, 170));
        p.setPen(QPen(QBrush(shade), 1));
        p.drawText(QRect(0, 0, 256, 64), Qt::AlignCenter, QStringLiteral("Vimbrel"));
    }
    return pictures;
}
