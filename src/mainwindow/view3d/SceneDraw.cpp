/*
 * Draws the 3D view's frames. Up to nine tiles around the current file are laid out along the
 * track, each turned and pushed back by its distance from the scroll position, and drawn as
 * textured planes, captions, halos, hit quads for picking, or a mirrored reflection. DrawScene is
 * the entry point inside the panel's paint: it scales by the zoom, picks the hovered slot through
 * DoSelect, draws the logo, then draws either one plain pass or four jittered passes summed in the
 * accumulation buffer. placeAndDraw writes SlotPositions, which DrawHalos reads later in the same
 * frame. Errors are rethrown with the call's arguments prepended or, in the per-tile helpers,
 * emitted as ErrorOccurred.
 */
#include "catalogue/ImageFileList.h"
#include "mainwindow/browse/BrowsingState.h"
#include "mainwindow/view3d/Scene3D.h"
#include "platform/gl/GlPanel.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <stdexcept>

namespace {

double spacing(const TImageFileInfo *record)
{
    // A missing record, or one without a positive RowSpacing, counts as 2 track units.
    return record && record->RowSpacing > 0 ? record->RowSpacing : 2.0;
}

std::runtime_error failure(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

QString boolText(bool value)
{
    return value ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

// A tile's place in the row: its slot, its track distance from the camera and its turn.
struct Placement {
    int Slot;
    double Distance;
    double Turn;
};

} // namespace

// Slot 5 is the current file, slots 4 to 1 the earlier files and 6 to 9 the later ones; near the
// list ends fewer than nine are placed. An empty list or an out-of-range CurrentIndex draws
// nothing and leaves SlotPositions as they were.
void TScene3D::placeAndDraw(unsigned mode, bool reflection, double a, double b, bool captions, double x)
{
    const TImageFileList &shown = m_state.ShownFiles();
    const int count = shown.Count();
    if (count == 0 || CurrentIndex < 0 || CurrentIndex >= count) {
        return;
    }
    Placement placed[kSlotCount];
    int n = 0;
    double r = CurrentPos;
    for (int i = 0; i <= 4 && CurrentIndex - i >= 0; ++i) {
        if (i > 0) {
            // Walking back, the spacing of the record one step nearer the current file is
            // subtracted: with CurrentPos 10 and a spacing of 3 for the current record, slot 4
            // sits at 7.
            r -= spacing(shown.Objects(CurrentIndex - i + 1));
        }
        const double d = ScrollPos - r;
        // Turn grows linearly up to 45 degrees at distance 2: a distance of 1 gives 22.5; tiles to
        // the right turn the other way.
        placed[n++] = { 5 - i, d, d >= 2 ? 45.0 : d / 2 * 45.0 };
        SlotPositions[std::size_t(4 - i)] = r;
    }
    r = CurrentPos;
    for (int i = 1; i <= 4 && CurrentIndex + i < count; ++i) {
        r += spacing(shown.Objects(CurrentIndex + i));
        const double d = r - ScrollPos;
        placed[n++] = { 5 + i, d, d >= 2 ? -45.0 : -d / 2 * 45.0 };
        SlotPositions[std::size_t(4 + i)] = r;
    }
    for (int k = 0; k < n; ++k) {
        const TImageInfo &tile = *Slot(placed[k].Slot);
        // Unloaded tiles are skipped in every mode, selection included, so they can never be
        // hovered.
        if (!tile.FLoaded) {
            continue;
        }
        const double d = placed[k].Distance;
        // Tiles dim with distance: at d = 2, g = 1 - 0.175 = 0.825.
        const double g = 1 - d * 0.175 / 2;
        glPushMatrix();
        if (mode == GL_SELECT) {
            // The GL name is the slot number, which DoSelect reads back from the hit record.
            glLoadName(GLuint(placed[k].Slot));
        }
        glRotated(placed[k].Turn, 0, 1, 0);
        glTranslated(0, 0, -d);
        if (mode == GL_SELECT) {
            tile.DrawHitQuad();
        } else if (captions) {
            double fade = 1;
            // State 5 fades out from 1 at step 1 to 0 at step 7; state 6 fades in from 0 at step 1
            // to 1 at step 7.
            if (tile.FState == 5) {
                fade = (7 - tile.FStep) / 6.0;
            } else if (tile.FState == 6) {
                fade = (tile.FStep - 1) / 6.0;
            }
            const double c = x * g * fade;
            tile.DrawCaptions(c, c, c);
        } else {
            // The selection frame is drawn only for the direct image, never for the reflection.
            DrawOnePlane(tile, !reflection, { a * g, a * g, a * g }, { b * g, b * g, b * g });
        }
        glPopMatrix();
    }
}

void TScene3D::DrawThumbnails(unsigned mode, bool reflection, double a, double b)
{
    try {
        placeAndDraw(mode, reflection, a, b, false, 0);
    } catch (const std::exception &e) {
        throw failure(QStringLiteral("DrawThumbnails(%1, %2, %3, %4):\n\r%5")
                          .arg(mode)
                          .arg(a, 0, 'f', 6)
                          .arg(b, 0, 'f', 6)
                          .arg(boolText(reflection), QString::fromUtf8(e.what())));
    }
}

// Scales both colour triples by the same state fade as the captions; errors are emitted instead of
// thrown, so one failing tile does not abort the frame.
void TScene3D::DrawOnePlane(const TImageInfo &tile, bool frame, std::array<double, 3> c1, std::array<double, 3> c0)
{
    try {
        double f = 1;
        if (tile.FState == 5) {
            f = (7 - tile.FStep) / 6.0;
        } else if (tile.FState == 6) {
            f = (tile.FStep - 1) / 6.0;
        }
        for (int i = 0; i < 3; ++i) {
            c1[std::size_t(i)] *= f;
            c0[std::size_t(i)] *= f;
        }
        const TImageFileInfo *record = recordAt(tile.FFileIndex);
        tile.DrawTile(frame && record && record->Selected, c1, c0);
    } catch (const std::exception &e) {
        emit ErrorOccurred(QStringLiteral("DrawOnePlane(%1, %2, %3, %4, %5, %6, %7): %8")
                               .arg(c1[0], 0, 'f', 6)
                               .arg(c1[1], 0, 'f', 6)
                               .arg(c1[2], 0, 'f', 6)
                               .arg(c0[0], 0, 'f', 6)
                               .arg(c0[1], 0, 'f', 6)
                               .arg(c0[2], 0, 'f', 6)
                               .arg(boolText(frame), QString::fromUtf8(e.what())));
    }
}

void TScene3D::DrawCaptions(double x)
{
    placeAndDraw(GL_RENDER, false, 0, 0, true, x);
}

void TScene3D::DrawHalos(double a, double b)
{
    if (!m_options.ShowHalo) {
        return;
    }
    // Far to near, so the translucent halos blend in the right order.
    int order[kSlotCount] = { 1, 2, 3, 4, 9, 8, 7, 5, 6 };
    // By default slot 6 is drawn last; when slot 5 is nearer the scroll position the two swap, so
    // the nearer middle tile is always blended last.
    if (std::abs(SlotPositions[4] - ScrollPos) < std::abs(SlotPositions[5] - ScrollPos)) {
        order[7] = 6;
        order[8] = 5;
    }
    for (const int slot : order) {
        const TImageInfo &tile = *Slot(slot);
        if (!tile.FLoaded || tile.FHaloValue <= 0) {
            continue;
        }
        const double position = SlotPositions[std::size_t(slot - 1)];
        // Distance and turn follow the same rule as placeAndDraw, using the positions that pass
        // stored this frame.
        const double d = slot <= 5 ? ScrollPos - position : position - ScrollPos;
        double turn = d >= 2 ? 45.0 : d / 2 * 45.0;
        if (slot > 5) {
            turn = -turn;
        }
        glPushMatrix();
        glRotated(turn, 0, 1, 0);
        glTranslated(0, 0, -d);
        // The halo's bottom and top brightness are scaled by its current fade value.
        DrawHalo(slot, a * tile.FHaloValue, b * tile.FHaloValue);
        glPopMatrix();
    }
}

// Untextured: an inner quad at alpha 0.3 covering the tile, four edge strips reaching e beyond it
// and fading to alpha 0, and corner triangles closing the gaps between strips; b colours bottom
// vertices and t top ones.
void TScene3D::DrawHalo(int slot, double b, double t)
{
    try {
        const TImageInfo &tile = *Slot(slot);
        glDisable(GL_TEXTURE_2D);
        glPushMatrix();
        tile.ApplyPose(0.0001);
        double w = 0;
        double h = 0;
        tile.HalfSize(w, h);
        // HaloColor is stored as 0 to 255 per channel; inner vertices use 80 percent of it, outer
        // ones 30 percent.
        const double hr = m_options.HaloColor[0] / 255.0;
        const double hg = m_options.HaloColor[1] / 255.0;
        const double hb = m_options.HaloColor[2] / 255.0;
        // Bottom vertices take b, top ones t.
        const auto inner = [&](double y, double alpha) {
            const double k = y > 0 ? t : b;
            glColor4d(hr * 0.8 * k, hg * 0.8 * k, hb * 0.8 * k, alpha * k);
        };
        const auto outer = [&](double y) {
            const double k = y > 0 ? t : b;
            glColor4d(hr * 0.3 * k, hg * 0.3 * k, hb * 0.3 * k, 0);
        };
        const auto point = [](double x, double y) { glVertex3d(x, y, 0); };
        constexpr double e = 0.1;
        constexpr double c = 0.07;
        glBegin(GL_QUADS);
        inner(-h, 0.3);
        point(-w, -h);
        point(w, -h);
        inner(h, 0.3);
        point(w, h);
        point(-w, h);
        // Top, bottom, left and right strips.
        inner(h, 0.5);
        point(-w, h);
        point(w, h);
        outer(h);
        point(w, h + e);
        point(-w, h + e);
        inner(-h, 0.5);
        point(w, -h);
        point(-w, -h);
        outer(-h);
        point(-w, -h - e);
        point(w, -h - e);
        inner(-h, 0.5);
        point(-w, -h);
        inner(h, 0.5);
        point(-w, h);
        outer(h);
        point(-w - e, h);
        outer(-h);
        point(-w - e, -h);
        inner(h, 0.5);
        point(w, h);
        inner(-h, 0.5);
        point(w, -h);
        outer(-h);
        point(w + e, -h);
        outer(h);
        point(w + e, h);
        glEnd();
        glBegin(GL_TRIANGLES);
        // Each corner gets two triangles fanning from the corner to the strip ends; the diagonal
        // point at (c, c) lies about 0.099 from the corner, close to e.
        const double corners[4][2] = { { w, h }, { -w, h }, { -w, -h }, { w, -h } };
        for (const auto &corner : corners) {
            // sx and sy point away from the tile's centre, so every corner grows outward.
            const double sx = corner[0] > 0 ? 1 : -1;
            const double sy = corner[1] > 0 ? 1 : -1;
            const double x = corner[0];
            const double y = corner[1];
            inner(y, 0.5);
            point(x, y);
            outer(y);
            point(x + sx * e, y);
            point(x + sx * c, y + sy * c);
            inner(y, 0.5);
            point(x, y);
            outer(y);
            point(x + sx * c, y + sy * c);
            point(x, y + sy * e);
        }
        glEnd();
        glPopMatrix();
        glEnable(GL_TEXTURE_2D);
    } catch (const std::exception &e) {
        emit ErrorOccurred(QStringLiteral("DrawHalo(%1, %2, %3): %4")
                               .arg(slot)
                               .arg(b, 0, 'f', 6)
                               .arg(t, 0, 'f', 6)
                               .arg(QString::fromUtf8(e.what())));
    }
}

void TScene3D::DrawLoadingText()
{
    if (!LoadingTextShown) {
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glPushMatrix();
    glDisable(GL_TEXTURE_2D);
    // The text's grey level follows LoadingPulse, which PulseLoading moves between ticks.
    glColor3d(LoadingPulse, LoadingPulse, LoadingPulse);
    const double w = m_font.TextWidth(LoadingText);
    const double h = m_font.TextHeight(LoadingText);
    glLineWidth(1);
    glScaled(0.5, 0.5, 0.5);
    // Translation is applied after the half scale, so it is in scaled units: the text is centred
    // horizontally and raised by two line heights.
    glTranslated(-0.5 * w, 2 * h, 0.5);
    m_font.Draw(LoadingText);
    glEnable(GL_TEXTURE_2D);
    glPopMatrix();
}

// Redraws the thumbnails as hit quads in select mode through a one-pixel pick window; logical
// pixels are scaled by the device pixel ratio and y is flipped, as GL's origin is at the bottom
// left.
int TScene3D::DoSelect(int x, int y)
{
    try {
        glSelectBuffer(GLsizei(m_selectBuffer.size()), m_selectBuffer.data());
        glRenderMode(GL_SELECT);
        glInitNames();
        glPushName(0);
        GLint viewport[4] = { 0, 0, 0, 0 };
        glGetIntegerv(GL_VIEWPORT, viewport);
        glMatrixMode(GL_PROJECTION);
        glPushMatrix();
        glLoadIdentity();
        const double ratio = m_panel.devicePixelRatioF();
        gluPickMatrix(x * ratio, m_panel.height() * ratio - y * ratio, 1, 1, viewport);
        vimbrel::gl::MultFixedCamera();
        glMatrixMode(GL_MODELVIEW);
        DrawThumbnails(GL_SELECT, false, 1, 1);
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        const GLint hits = glRenderMode(GL_RENDER);
        // Each hit record holds a name count, two depths and then the names, so entry 3 is the
        // slot of the first hit record; hits are not compared by depth.
        return hits > 0 ? int(m_selectBuffer[3]) : -1;
    } catch (const std::exception &e) {
        // Restores render mode so a failed pick does not leave GL in select mode.
        glRenderMode(GL_RENDER);
        throw failure(QStringLiteral("DoSelect(%1, %2):\n\r%3").arg(x).arg(y).arg(QString::fromUtf8(e.what())));
    }
}

// On a hover change the old tile's halo fades out over 20 ticks (value 1 gives a delta of -0.05)
// and the new tile's halo starts at full value.
void TScene3D::hover(const QPoint &mouse)
{
    const int slot = DoSelect(mouse.x(), mouse.y());
    if (slot == HoveredSlot) {
        return;
    }
    if (HoveredSlot >= 1 && HoveredSlot <= kSlotCount) {
        TImageInfo &old = *Slot(HoveredSlot);
        old.FHaloDelta = -old.FHaloValue / 20;
        old.FHaloStep = 0;
    }
    HoveredSlot = slot;
    if (slot >= 1 && slot <= kSlotCount) {
        TImageInfo &tile = *Slot(slot);
        tile.FHaloValue = 1;
        tile.FHaloStep = 20;
    }
}

void TScene3D::drawLogo()
{
    // Depth writes are off so the logo never hides tiles drawn after it.
    glDepthMask(GL_FALSE);
    glPushMatrix();
    glTranslated(0, 2, 0);
    m_logo->DrawTile(false, { 1, 1, 1 }, { 1, 1, 1 });
    glPopMatrix();
    glDepthMask(GL_TRUE);
}

void TScene3D::drawReflection(double brightness)
{
    glPushMatrix();
    // The two translations cancel; the mirror comes from the y scale of -1 alone.
    glTranslated(0, -2, 0);
    glTranslated(0, 2, 0);
    glScaled(1, -1, 1);
    // The reflection gets no frame and is drawn with a = 0 and b as the brightness.
    DrawThumbnails(GL_RENDER, true, 0, brightness);
    glPopMatrix();
}

void TScene3D::jitter(int j, const std::function<void()> &content)
{
    const vimbrel::gl::Viewport viewport = m_panel.CurrentViewport();
    const auto &point = kJitter[std::size_t(j - 1)];
    glPushMatrix();
    // Shifts by a fraction of a pixel: width 900 moves x by 0.208147 * 4.5 / 900, about 0.00104;
    // the max guards against a zero-sized viewport.
    glTranslated(point[0] * 4.5 / std::max(viewport.width, 1), point[1] * 4.5 / std::max(viewport.height, 1), 0);
    content();
    glPopMatrix();
}

void TScene3D::DrawScene(double x, const QPoint &mouse)
{
    try {
        glPushMatrix();
        glScaled(ViewZoom, ViewZoom, ViewZoom);
        hover(mouse);
        const bool tiles = m_options.AntialiasingThumb;
        const bool texts = m_options.AntialiasingText;
        // Either anti-aliasing option selects the four-pass path.
        bool smooth = tiles || texts;
        const unsigned framebuffer = m_panel.DrawFramebuffer();
        if (smooth) {
            const double ratio = m_panel.devicePixelRatioF();
            m_accum.Clear(int(std::lround(m_panel.width() * ratio)), int(std::lround(m_panel.height() * ratio)));
            // Without a float framebuffer the frame is drawn plain.
            smooth = m_accum.Valid();
        }
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawLogo();
        if (!smooth) {
            drawReflection(x / 4);
            DrawThumbnails(GL_RENDER, false, x, x);
            DrawCaptions(x);
            DrawHalos(x, x);
            DrawLoadingText();
        } else {
            // The logo-only frame is loaded at weight 1, then each jittered pass is added at 0.25,
            // so the four passes contribute their average.
            m_accum.Load(1, framebuffer);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            for (int j = 1; j <= 4; ++j) {
                if (j > 1) {
                    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                } else {
                    // The reflection is drawn in the first pass only, at full x, so after the 0.25
                    // weight it matches the plain path's x / 4.
                    drawReflection(x);
                }
                jitter(j, [&] {
                    if (tiles) {
                        DrawThumbnails(GL_RENDER, false, x, x);
                    }
                    if (texts) {
                        DrawCaptions(x);
                        if (j > 1) {
                            DrawLoadingText();
                        }
                    }
                });
                m_accum.Accumulate(0.25f, framebuffer);
            }
            m_accum.Return(1, framebuffer);
            // Whatever the option left out of the jittered passes is drawn after the return on top
            // of the averaged image, offset by the fourth jitter point when thumbnails were
            // smoothed.
            if (tiles && texts) {
                jitter(4, [&] { DrawHalos(x, x); });
            } else if (tiles) {
                jitter(4, [&] {
                    DrawCaptions(x);
                    DrawHalos(x, x);
                    DrawLoadingText();
                });
            } else {
                DrawThumbnails(GL_RENDER, false, x, x);
                DrawHalos(x, x);
            }
        }
        glPopMatrix();
    } catch (const std::exception &e) {
        // Pops the zoom matrix pushed above before the error is rethrown with x.
        glPopMatrix();
        throw failure(QStringLiteral("DrawScene(%1):\n\r%2").arg(x, 0, 'f', 6).arg(QString::fromUtf8(e.what())));
    }
}
