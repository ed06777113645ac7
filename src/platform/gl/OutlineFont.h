#pragma once

#include <QFont>
#include <QHash>
#include <QString>

namespace vimbrel::gl {

// The measures of one character's outline in em units (an em is 1.0): its advance and its black box's height.
struct GlyphMetrics {
    double Advance = 0;
    double Height = 0;
};

// Outline-font display lists: each character becomes a list that draws its glyph as flat triangles in the z = 0
// plane, in em units with the baseline at y = 0, and then moves right by the advance, so that the lists of a
// string called in turn draw the string. Glyphs come from the font or, for characters it lacks, from the font
// Qt falls back to. Outlines are flattened in font units and tessellated by GLU into plain triangles (an
// edge-flag callback keeps fans and strips out, which Mesa cannot pick over). Lists are built per character on
// first use; the metrics need no context. Main thread.
class OutlineFont {
public:
    explicit OutlineFont(const QFont &font = QFont());
    // Lists still held are left to the context that goes with them: call DeleteLists first where it lives on.
    ~OutlineFont() = default;
    OutlineFont(const OutlineFont &) = delete;
    OutlineFont &operator=(const OutlineFont &) = delete;

    const QFont &Font() const { return m_font; }
    // Takes another font: the metrics are measured again and the lists deleted (context current when any exist).
    void SetFont(const QFont &font);

    GlyphMetrics Metrics(char32_t character) const;
    // Sum of the advances.
    double TextWidth(const QString &text) const;
    // The tallest black box.
    double TextHeight(const QString &text) const;

    // Calls the lists of the text's characters, building the missing ones. Context current, not inside a list.
    void Draw(const QString &text);
    // The list of one character (built when missing). Context current.
    unsigned ListOf(char32_t character);
    int ListCount() const { return int(m_lists.size()); }
    // Deletes every list. Context current.
    void DeleteLists();

private:
    struct Glyph;
    Glyph shape(char32_t character) const;

    QFont m_font;
    mutable QHash<char32_t, GlyphMetrics> m_metrics;
    QHash<char32_t, unsigned> m_lists;
};

// The width and height of a text in the font's em units.
double GetGLTextWidth(const OutlineFont &font, const QString &text);
double GetGLTextHeight(const OutlineFont &font, const QString &text);

} // namespace vimbrel::gl
