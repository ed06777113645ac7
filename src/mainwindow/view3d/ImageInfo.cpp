/*
 * Draws one tile of the 3D view with fixed-function OpenGL and keeps its picture and captions
 * ready for that. A picture reaches the tile's own texture name through SetBitmap and
 * UploadTexture. SetCacheItem and FreeTexture set and clear the in-use mark of the cache entry the
 * tile shows. Captions are shortened and measured with the shared outline font when they are set,
 * so drawing only reads the stored results. DrawTile and DrawHitQuad push the matrix, place the
 * tile with ApplyPose (whose lift keeps a turned tile above the floor line), and pop it again;
 * DrawCaptions works under the caller's matrix. All GL calls expect the view's context to be
 * current.
 */
#include "mainwindow/view3d/ImageInfo.h"

#include "platform/gl/OutlineFont.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// Converts degrees to radians for the cosines in DrawTile.
constexpr double kDegree = std::numbers::pi / 180.0;
// The mark put in place of removed characters; its width is measured with the same font as the
// caption.
const QString kEllipsis = QStringLiteral("...");

} // namespace

double TileScale(int width, int height)
{
    // E.g. 128×96 gives 0.5, and 50×40 gives 0.195 and so 0.3; anything with a side over 256 gives
    // 1.
    const int m = std::max(width, height);
    if (m <= 256) {
        return std::max(m / 256.0, 0.3);
    }
    return 1.0;
}

TImageInfo::TImageInfo(const TTileContext &context, unsigned textureName)
    : FTextureName(textureName)
    , m_context(context)
{
}

TImageInfo::~TImageInfo()
{
    // FreeTexture clears the loaded flag and the entry's in-use mark; the GL texture name is not
    // deleted here.
    FreeTexture();
}

void TImageInfo::Assign(const TImageInfo &other)
{
    // The cache link, captions, pose and animation state are not copied, and afterwards both tiles
    // name the same texture.
    FLoaded = other.FLoaded;
    FTextureName = other.FTextureName;
    FAspect = other.FAspect;
    FOrigWidth = other.FOrigWidth;
    FOrigHeight = other.FOrigHeight;
}

void TImageInfo::SetBitmap(const QImage &bitmap)
{
    if (bitmap.isNull()) {
        return;
    }
    // Without a texture name (before InitGL) nothing is uploaded, yet the tile counts as loaded,
    // which lets UpdateSlots animate it.
    if (FTextureName != 0) {
        glBindTexture(GL_TEXTURE_2D, FTextureName);
        UploadTexture(bitmap);
        glBindTexture(GL_TEXTURE_2D, FTextureName);
    }
    FLoaded = true;
}

void TImageInfo::UploadTexture(const QImage &bitmap)
{
    // A bottom-up bitmap: the texture's first row is the picture's last.
    QImage rows = bitmap.format() == QImage::Format_BGR888 || bitmap.format() == QImage::Format_RGB888
        ? bitmap.mirrored(false, true)
        : bitmap.convertToFormat(QImage::Format_RGB888).mirrored(false, true);
    // QImage pads each line to four bytes, so an alignment of 4 plus a row length of bytesPerLine
    // / 3 pixels reads the lines as stored: a 101-pixel row of 303 bytes is padded to 304, and 304
    // / 3 gives 101.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, int(rows.bytesPerLine() / 3));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, rows.width(), rows.height(), 0, GL_RGB, GL_UNSIGNED_BYTE, rows.constBits());
    // Reset so that later uploads with tightly packed rows are not read with this stride.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Without options, smooth filtering is the default.
    const bool smooth = !m_context.Options || m_context.Options->SmoothThumb;
    // Both filters are non-mipmap ones; under the GL default minifying filter, which needs
    // mipmaps, a texture with only level 0 would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, smooth ? GL_LINEAR : GL_NEAREST);
}

void TImageInfo::FreeTexture()
{
    FLoaded = false;
    if (m_cacheItem) {
        m_cacheItem->SetInUse(false);
    }
}

void TImageInfo::SetCacheItem(TBmpCashHandle entry)
{
    // Passing the entry already held keeps its mark: it is not released first.
    if (m_cacheItem && m_cacheItem != entry) {
        m_cacheItem->SetInUse(false);
    }
    m_cacheItem = std::move(entry);
    if (m_cacheItem) {
        m_cacheItem->SetInUse(true);
    }
}

TImageInfo::Measured TImageInfo::ShortenCaption(
    const vimbrel::gl::OutlineFont &font, const QString &caption, double limit)
{
    // Working on code points keeps surrogate pairs whole when a character is taken out.
    QList<uint> characters = caption.toUcs4();
    double w = font.TextWidth(caption);
    const double d = font.TextWidth(kEllipsis);
    QString shown = caption;
    if (w > limit) {
        qsizetype at = 0;
        // Even "..." alone may not fit: the loop ends when nothing is left to take away.
        while (w + d > limit && !characters.isEmpty()) {
            // Each pass takes out the middle code point of what is left and subtracts its advance.
            // Ten characters lose index 5, then index 4 of the nine left, and so on, so the cut
            // grows outward from the centre.
            at = characters.size() / 2;
            w -= font.Metrics(characters[at]).Advance;
            characters.removeAt(at);
        }
        // Keeps the width from going below zero after the subtractions.
        w = std::max(w, 0.0);
        // The ellipsis goes where the last character was taken out; when every character went, at
        // is 0 and only "..." is shown.
        QList<uint> before = characters.mid(0, at);
        shown = QString::fromUcs4(reinterpret_cast<const char32_t *>(before.constData()), before.size()) + kEllipsis
            + QString::fromUcs4(
                reinterpret_cast<const char32_t *>(characters.constData() + at), characters.size() - at);
        w += d;
    }
    // The height of "A" is a floor, so an empty or low caption still takes a full line.
    return { shown, w, std::max(font.TextHeight(shown), font.TextHeight(QStringLiteral("A"))) };
}

void TImageInfo::measure(const QString &caption, double limit, QString &shown, double &width, double &height) const
{
    // Without a font the caption is shown whole, and width and height keep their previous values.
    if (!m_context.Font) {
        shown = caption;
        return;
    }
    const Measured measured = ShortenCaption(*m_context.Font, caption, limit);
    shown = measured.Shown;
    width = measured.Width;
    height = measured.Height;
}

void TImageInfo::SetCaption(const QString &caption)
{
    m_caption = caption;
    measure(caption, kCaptionLimit, m_shownCaption, m_captionWidth, m_captionHeight);
}

void TImageInfo::SetTypeCaption(const QString &caption)
{
    m_typeCaption = caption;
    measure(caption, kTypeCaptionLimit, m_shownTypeCaption, m_typeCaptionWidth, m_typeCaptionHeight);
}

void TImageInfo::UpdateCaptions()
{
    // Setting each stored caption again measures it with the current font.
    SetCaption(m_caption);
    SetTypeCaption(m_typeCaption);
}

void TImageInfo::HalfSize(double &w, double &h) const
{
    // FScale is half the longer side: aspect 2 with scale 1 gives 1 by 0.5, and aspect 0.5 gives
    // 0.5 by 1.
    if (FAspect > 1) {
        w = FScale;
        h = FScale / FAspect;
    } else {
        w = FAspect * FScale;
        h = FScale;
    }
}

double TImageInfo::Lift() const
{
    double w = 0;
    double h = 0;
    HalfSize(w, h);
    // d, half the diagonal plus a margin of 0.175, is the lift reached at 45 degrees.
    const double d = std::sqrt(w * w + h * h) + 0.175;
    // turns and r fold the angle into 0–179 degrees: -30 and 210 both give 30.
    const double turns = std::abs(FAngleZ) / 180.0;
    const double r = std::nearbyint((turns - std::floor(turns)) * 180.0);
    // a is the distance from lying on the side: 0 degrees gives a = 90 and the lift h, 90 gives w,
    // and 45 gives d. In between the lift moves linearly, e.g. 30 degrees gives h + 2/3·(d − h).
    const double a = std::abs(r - 90.0);
    if (a > 45) {
        return h + ((90.0 - a) / 45.0) * (d - h);
    }
    return w + (a / 45.0) * (d - w);
}

void TImageInfo::ApplyPose(double z) const
{
    if (FTilted) {
        // Each GL call multiplies onto the matrix, so vertices are turned about Z first, then X,
        // then Y, and only then moved up and back by z.
        glTranslated(0, Lift(), z);
        glRotated(FAngleY, 0, -1, 0);
        // For a vertically flipped tile the X turn runs the other way round.
        if (FVFliped) {
            glRotated(FAngleX, 1, 0, 0);
        } else {
            glRotated(FAngleX, -1, 0, 0);
        }
        glRotated(FAngleZ, 0, 0, -1);
    } else {
        double w = 0;
        double h = 0;
        HalfSize(w, h);
        // An untilted tile is only raised by its half-height, so its lower edge rests on the floor
        // line.
        glTranslated(0, h, z);
    }
}

void TImageInfo::DrawTile(bool frame, const std::array<double, 3> &c1, const std::array<double, 3> &c0) const
{
    // Waiting tiles show animation frame FStep, clamped to 1–10 and turned into an index 0–9 of
    // the shared textures.
    if (FState == 4) {
        glBindTexture(GL_TEXTURE_2D, m_context.WaitTextures[std::size_t(std::clamp(FStep, 1, 10) - 1)]);
    } else {
        glBindTexture(GL_TEXTURE_2D, FTextureName);
    }
    glPushMatrix();
    ApplyPose();
    double w = 0;
    double h = 0;
    HalfSize(w, h);
    // Between 90 and 270 degrees about X the tile shows its back, and the colour ramp is reversed
    // to stay with the screen.
    const bool upsideDown = FAngleX > 90 && FAngleX < 270;
    const double phases[4] = { 225, 135, 45, 315 };
    const double corners[4][4] = { { -w, -h, 0, 0 }, { w, -h, 1, 0 }, { w, h, 1, 1 }, { -w, h, 0, 1 } };
    glBegin(GL_QUADS);
    for (int i = 0; i < 4; ++i) {
        // A corner's blend follows its direction on screen after the Z turn. At angle 0 the top
        // corners (phases 45 and 315) get u ≈ 0.85, nearer c1, and the bottom ones ≈ 0.15; at 180
        // this swaps, so the c1 edge stays on top.
        double u = (std::cos((FAngleZ + phases[i]) * kDegree) + 1) / 2;
        if (upsideDown) {
            u = 1 - u;
        }
        glColor3d(c0[0] + u * (c1[0] - c0[0]), c0[1] + u * (c1[1] - c0[1]), c0[2] + u * (c1[2] - c0[2]));
        glTexCoord2d(corners[i][2], corners[i][3]);
        glVertex3d(corners[i][0], corners[i][1], 0);
    }
    glEnd();
    if (frame) {
        glDisable(GL_TEXTURE_2D);
        glColor4d(1, 1, 1, 0.5);
        // The frame sits a hair in front of or behind the tile; the side flips when exactly one of
        // the X and Y turns lies between 90 and 270, and two such turns cancel out.
        const bool backX = FAngleX >= 90 && FAngleX <= 270;
        const bool backY = FAngleY >= 90 && FAngleY <= 270;
        const double z = backX != backY ? -0.00001 : 0.00001;
        constexpr double b = 0.04;
        // Four bands 0.04 wide run along the inside of the edges. Top and bottom span the full
        // width, left and right only the height between them, so no area is drawn twice.
        const double bands[4][4] = { { -w, h - b, w, h }, { -w, -h, w, -h + b }, { -w, -h + b, -w + b, h - b },
            { w - b, -h + b, w, h - b } };
        glBegin(GL_QUADS);
        for (const auto &band : bands) {
            glVertex3d(band[0], band[1], z);
            glVertex3d(band[2], band[1], z);
            glVertex3d(band[2], band[3], z);
            glVertex3d(band[0], band[3], z);
        }
        glEnd();
        glEnable(GL_TEXTURE_2D);
    }
    glPopMatrix();
}

void TImageInfo::DrawHitQuad() const
{
    // Uses the same pose and size as DrawTile, so a pick hits exactly where the tile is drawn.
    glPushMatrix();
    ApplyPose();
    double w = 0;
    double h = 0;
    HalfSize(w, h);
    glBegin(GL_QUADS);
    glVertex3d(-w, -h, 0);
    glVertex3d(w, -h, 0);
    glVertex3d(w, h, 0);
    glVertex3d(-w, h, 0);
    glEnd();
    glPopMatrix();
}

void TImageInfo::drawText(const QString &text, double width, double height, double y0) const
{
    // The line width is restored before the text is drawn, so the underline's width does not carry
    // over.
    GLfloat lineWidth = 1;
    glGetFloatv(GL_LINE_WIDTH, &lineWidth);
    glLineWidth(1.3f);
    if (FUnderline) {
        glBegin(GL_LINES);
        // The underline runs 0.2 units below the text box, at the same z of 0.5 as the text.
        glVertex3d(-width / 2, y0 - height - 0.2, 0.5);
        glVertex3d(width / 2, y0 - height - 0.2, 0.5);
        glEnd();
    }
    glLineWidth(lineWidth);
    // Not pushed here: the caller's push and pop undo this move, which centres the text
    // horizontally.
    glTranslated(-width / 2, y0 - height, 0.5);
    m_context.Font->Draw(text);
}

void TImageInfo::DrawCaptions(double red, double green, double blue) const
{
    const TView3DOptions *options = m_context.Options;
    // Nothing is drawn without options, with captions switched off, or without a font.
    if (!options || !options->ShowCaptionsText || !m_context.Font) {
        return;
    }
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    // The 0–255 caption colour is scaled to 0–1, multiplied by the caller's factor and dimmed to
    // 80 %.
    glColor3d(options->CaptionColor[0] / 255.0 * red * 0.8, options->CaptionColor[1] / 255.0 * green * 0.8,
        options->CaptionColor[2] / 255.0 * blue * 0.8);
    // Font units become scene units at 0.2, so the caption limit of 10 units spans 2 scene units.
    glScaled(0.2, 0.2, 0.2);
    drawText(m_shownCaption, m_captionWidth, m_captionHeight, 0);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
    if (options->ShowTypeCaptionsText && !m_shownTypeCaption.isEmpty()) {
        glPushMatrix();
        glDisable(GL_TEXTURE_2D);
        // The type caption keeps the colour just set at a smaller scale; its y0 of −1.6 caption
        // heights minus 0.4 places it below the caption.
        glScaled(0.125, 0.125, 0.125);
        drawText(m_shownTypeCaption, m_typeCaptionWidth, m_typeCaptionHeight, -1.6 * m_captionHeight - 0.4);
        glEnable(GL_TEXTURE_2D);
        glPopMatrix();
    }
}
