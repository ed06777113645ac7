/*
 * Turns the characters of a QFont into flat, filled outlines in the z = 0 plane, drawn with
 * display lists. shape lays out one character with Qt, takes the outlines of every glyph that
 * draws it in em units, and measures its advance and ink height. Metrics caches those measurements
 * per character, and TextWidth and TextHeight combine them over a string. ListOf tessellates the
 * outlines with GLU into one display list per character, ending each list with a move to the right
 * by the advance so that lists called one after another set a line of text. SetFont drops both
 * caches, because both depend on the font.
 */
#include "platform/gl/OutlineFont.h"

#include <QGlyphRun>
#include <QPainterPath>
#include <QRawFont>
#include <QTextLayout>

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <deque>
#include <vector>

namespace vimbrel::gl {

namespace {

// Vertices made by the tessellator for crossings; they must live until the polygon ends.
using Vertices = std::deque<std::array<GLdouble, 3>>;

void tessBegin(GLenum type)
{
    glBegin(type);
}

void tessVertex(void *vertex)
{
    glVertex3dv(static_cast<const GLdouble *>(vertex));
}

void tessEnd()
{
    glEnd();
}

void tessEdgeFlag(GLboolean flag)
{
    glEdgeFlag(flag);
}

// std::deque keeps existing elements in place on push_back, so the pointers already handed to the
// tessellator stay valid.
void tessCombine(GLdouble coords[3], void *[4], GLfloat[4], void **out, void *data)
{
    auto *made = static_cast<Vertices *>(data);
    made->push_back({ coords[0], coords[1], coords[2] });
    *out = made->back().data();
}

// The glyphs that draw one character: Qt's layout picks the font (a fallback where the font lacks it).
QList<QGlyphRun> runsOf(const QFont &font, char32_t character)
{
    QTextLayout layout(QString::fromUcs4(&character, 1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

} // namespace

struct OutlineFont::Glyph {
    GlyphMetrics Metrics;
    // Closed outlines in em units, y up.
    std::vector<std::vector<std::array<GLdouble, 3>>> Contours;
};

OutlineFont::OutlineFont(const QFont &font)
    : m_font(font)
{
}

void OutlineFont::SetFont(const QFont &font)
{
    DeleteLists();
    m_font = font;
    m_metrics.clear();
}

OutlineFont::Glyph OutlineFont::shape(char32_t character) const
{
    Glyph glyph;
    double top = 0;
    double bottom = 0;
    bool inked = false;
    for (const QGlyphRun &run : runsOf(m_font, character)) {
        QRawFont raw = run.rawFont();
        // A font that reports 0 units per em falls back to 2048, which keeps the divisions below
        // finite.
        const qreal units = raw.unitsPerEm() > 0 ? raw.unitsPerEm() : 2048;
        // Outlines in font units, flattened before they are scaled down to em units.
        raw.setPixelSize(units);
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> advances = raw.advancesForGlyphIndexes(indexes);
        for (int i = 0; i < indexes.size(); ++i) {
            const QPainterPath path = raw.pathForGlyph(indexes[i]);
            // When several glyphs draw one character they are placed side by side: each is shifted
            // by the advances of the glyphs before it.
            const double offset = glyph.Metrics.Advance;
            for (const QPolygonF &polygon : path.toSubpathPolygons()) {
                std::vector<std::array<GLdouble, 3>> contour;
                for (const QPointF &point : polygon) {
                    const double x = offset + point.x() / units;
                    // Negated because Qt's y grows downward.
                    const double y = -point.y() / units;
                    contour.push_back({ x, y, 0.0 });
                    // The first point sets both bounds. For example, points at y 0.7 and y -0.2
                    // give a Height of 0.9.
                    top = inked ? std::max(top, y) : y;
                    bottom = inked ? std::min(bottom, y) : y;
                    inked = true;
                }
                // Fewer than three points enclose no area.
                if (contour.size() >= 3) {
                    glyph.Contours.push_back(std::move(contour));
                }
            }
            glyph.Metrics.Advance += advances.value(i).x() / units;
        }
    }
    glyph.Metrics.Height = inked ? top - bottom : 0;
    return glyph;
}

GlyphMetrics OutlineFont::Metrics(char32_t character) const
{
    const auto found = m_metrics.constFind(character);
    if (found != m_metrics.constEnd()) {
        return *found;
    }
    const GlyphMetrics metrics = shape(character).Metrics;
    m_metrics.insert(character, metrics);
    return metrics;
}

double OutlineFont::TextWidth(const QString &text) const
{
    double width = 0;
    for (const char32_t c : text.toUcs4()) {
        width += Metrics(c).Advance;
    }
    return width;
}

// Gives the height of the tallest single character, not the span from the highest top to the
// lowest bottom across all characters.
double OutlineFont::TextHeight(const QString &text) const
{
    double height = 0;
    for (const char32_t c : text.toUcs4()) {
        height = std::max(height, Metrics(c).Height);
    }
    return height;
}

// The metrics are stored as well, so both come from the one shape call. When glGenLists returns 0
// the list is not cached, Draw skips the character, and a later call tries again.
unsigned OutlineFont::ListOf(char32_t character)
{
    const auto found = m_lists.constFind(character);
    if (found != m_lists.constEnd()) {
        return *found;
    }
    const Glyph glyph = shape(character);
    m_metrics.insert(character, glyph.Metrics);
    const GLuint list = glGenLists(1);
    if (list == 0) {
        return 0;
    }
    glNewList(list, GL_COMPILE);
    if (!glyph.Contours.empty()) {
        GLUtesselator *tess = gluNewTess();
        Vertices made;
        using Callback = void (*)();
        gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<Callback>(&tessBegin));
        gluTessCallback(tess, GLU_TESS_VERTEX, reinterpret_cast<Callback>(&tessVertex));
        gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<Callback>(&tessEnd));
        // With an edge-flag callback GLU emits separate triangles only.
        gluTessCallback(tess, GLU_TESS_EDGE_FLAG, reinterpret_cast<Callback>(&tessEdgeFlag));
        gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&tessCombine));
        // Nonzero winding fills overlapping contours once and leaves holes wound the opposite way
        // empty.
        gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
        // A fixed normal gives every glyph the same triangle orientation.
        gluTessNormal(tess, 0, 0, 1);
        // The tessellator keeps pointers to the vertices until the polygon ends.
        auto contours = glyph.Contours;
        gluTessBeginPolygon(tess, &made);
        for (auto &contour : contours) {
            gluTessBeginContour(tess);
            for (auto &vertex : contour) {
                gluTessVertex(tess, vertex.data(), vertex.data());
            }
            gluTessEndContour(tess);
        }
        gluTessEndPolygon(tess);
        gluDeleteTess(tess);
    }
    // Kept inside the list so that calling the lists in sequence advances the pen, also for a
    // character with no outline, such as a space.
    glTranslated(glyph.Metrics.Advance, 0, 0);
    glEndList();
    m_lists.insert(character, list);
    return list;
}

void OutlineFont::Draw(const QString &text)
{
    const QList<uint> characters = text.toUcs4();
    std::vector<GLuint> lists;
    lists.reserve(std::size_t(characters.size()));
    // Built before any is called: a list cannot be made while a drawing is under way in one.
    for (const char32_t c : characters) {
        lists.push_back(ListOf(c));
    }
    for (const GLuint list : lists) {
        if (list != 0) {
            glCallList(list);
        }
    }
}

// Needs the context the lists were made in to be current.
void OutlineFont::DeleteLists()
{
    for (const unsigned list : std::as_const(m_lists)) {
        glDeleteLists(list, 1);
    }
    m_lists.clear();
}

double GetGLTextWidth(const OutlineFont &font, const QString &text)
{
    return font.TextWidth(text);
}

double GetGLTextHeight(const OutlineFont &font, const QString &text)
{
    return font.TextHeight(text);
}

} // namespace vimbrel::gl
