#pragma once

#include "catalogue/ThumbCache.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

namespace vimbrel::gl {
class OutlineFont;
}

// What the tiles of the 3D view read of the settings.
struct TView3DOptions {
    bool AntialiasingThumb = true;
    bool AntialiasingText = true;
    bool ShowHalo = true;
    bool ShowCaptionsText = true;
    bool ShowTypeCaptionsText = true;
    bool SmoothThumb = true;
    std::array<int, 3> CaptionColor { 255, 255, 255 };
    std::array<int, 3> HaloColor { 255, 255, 255 };
};

// What every tile shares: the caption font, the options and the ten waiting-animation textures. Owned by the
// scene, which outlives its tiles.
struct TTileContext {
    vimbrel::gl::OutlineFont *Font = nullptr;
    const TView3DOptions *Options = nullptr;
    std::array<unsigned, 10> WaitTextures {};
};

// One tile of the 3D view: a picture, a folder icon or the waiting animation drawn as an upright plate standing
// on the floor line, with its caption and type caption under it. It draws into one texture name that the scene
// gives it and moves with it; it holds the cache entry it shows through the shared handle, marked in use, so
// the entry lives at least as long as the link. Main thread; the GL calls need the 3D view's context current.
class TImageInfo {
public:
    static constexpr double kCaptionLimit = 10.0;
    static constexpr double kTypeCaptionLimit = 16.0;
    static constexpr double kDefaultAspect = 1.1981132075471699;

    explicit TImageInfo(const TTileContext &context, unsigned textureName = 0);
    // Releases the cache entry's in-use mark.
    ~TImageInfo();
    TImageInfo(const TImageInfo &) = delete;
    TImageInfo &operator=(const TImageInfo &) = delete;

    bool FLoaded = false;
    unsigned FTextureName = 0;
    double FAspect = kDefaultAspect;
    std::int32_t FOrigWidth = 0;
    std::int32_t FOrigHeight = 0;
    bool FTilted = false;
    std::uint8_t FState = 4;
    std::int32_t FStep = 1;
    double FScale = 1.0;
    double FDirection = 0;
    double FHaloValue = 0;
    double FHaloDelta = 0;
    std::int32_t FHaloStep = 20;
    bool FHFliped = false;
    bool FVFliped = false;
    double FAngleZ = 0;
    double FAngleX = 0;
    double FAngleY = 0;
    std::int32_t FFileIndex = -1;
    double FStartAngle = 0;
    bool FUnderline = false;

    const TBmpCashHandle &FCacheItem() const { return m_cacheItem; }
    const QString &FCaption() const { return m_caption; }
    const QString &FShownCaption() const { return m_shownCaption; }
    double FCaptionWidth() const { return m_captionWidth; }
    double FCaptionHeight() const { return m_captionHeight; }
    const QString &FTypeCaption() const { return m_typeCaption; }
    const QString &FShownTypeCaption() const { return m_shownTypeCaption; }
    double FTypeCaptionWidth() const { return m_typeCaptionWidth; }
    double FTypeCaptionHeight() const { return m_typeCaptionHeight; }

    // Copies the loaded flag, the texture name, the aspect and the sizes.
    void Assign(const TImageInfo &other);
    // Uploads the picture into the tile's texture and marks it loaded; nothing for a null picture.
    void SetBitmap(const QImage &bitmap);
    // Loads a picture whose bytes are R, G, B (24-bit, rows top down) into the bound texture, as a bottom-up
    // bitmap, with the filter of "SmoothThumb" and no mipmaps.
    void UploadTexture(const QImage &bitmap);
    // Not loaded any more; the cache entry is released from use (the link stays). The texture name stays the
    // tile's: the next upload replaces its picture.
    void FreeTexture();
    // Links an entry (or none): the previous one is released from use, the new one marked in use.
    void SetCacheItem(TBmpCashHandle entry);

    void SetCaption(const QString &caption);
    void SetTypeCaption(const QString &caption);
    // Measures both captions again (the font changed).
    void UpdateCaptions();

    // Half-width and half-height in scene units.
    void HalfSize(double &w, double &h) const;
    // How far a tilted tile is raised so that it still stands on the floor line.
    double Lift() const;
    // Moves to the tile's centre and turns it (or only raises a flat one); z is added to the first move.
    void ApplyPose(double z = 0) const;

    // Draws the textured tile; c1 colours the edge seen on top, c0 the one at the bottom.
    void DrawTile(bool frame, const std::array<double, 3> &c1, const std::array<double, 3> &c0) const;
    // Draws the tile's area without texture or colour, for picking.
    void DrawHitQuad() const;
    // Draws caption and type caption under the floor line in the caption colour times the factors.
    void DrawCaptions(double red, double green, double blue) const;

    // A caption shortened from its middle with "..." until it fits limit font units; its width and height.
    struct Measured {
        QString Shown;
        double Width = 0;
        double Height = 0;
    };
    static Measured ShortenCaption(const vimbrel::gl::OutlineFont &font, const QString &caption, double limit);

private:
    void drawText(const QString &text, double width, double height, double y0) const;
    void measure(const QString &caption, double limit, QString &shown, double &width, double &height) const;

    const TTileContext &m_context;
    TBmpCashHandle m_cacheItem;
    QString m_caption;
    QString m_shownCaption;
    double m_captionWidth = 0;
    double m_captionHeight = 0;
    QString m_typeCaption;
    QString m_shownTypeCaption;
    double m_typeCaptionWidth = 0;
    double m_typeCaptionHeight = 0;
};

// The scale rule: a picture whose longer side m is at most 256 pixels gets m / 256, but not below 0.3; larger
// ones 1.
double TileScale(int width, int height);
