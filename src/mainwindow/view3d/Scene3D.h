#pragma once

#include "mainwindow/view3d/ImageInfo.h"
#include "platform/gl/Accumulation.h"
#include "platform/gl/OutlineFont.h"

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class TBrowsingState;
class TCash;
class TGlPanel;
class TImageFileInfo;

// The pictures the 3D view shows besides thumbnails: ten waiting-animation frames, the folder, parent-folder and
// no-picture icons (128 x 128) and the logo plate (256 x 64), their bytes R, G, B.
struct TView3DPictures {
    std::array<QImage, 10> WaitFrames;
    QImage FolderIcon;
    QImage ParentIcon;
    QImage NoPictureIcon;
    QImage Logo;
    static TView3DPictures Make();
};

// The 3D view's scene: nine slots of tiles around the current file of the shown list, their placement along the
// track, how a slot is filled (from the thumbnail cache, or queued for the loader while a waiting animation
// runs), the tiles' states and their steps, the scroll and gap-closing positions, the zoom, picking, and the
// drawing of a frame in its four variants. The GL work needs the panel's context; operations called outside a
// paint make it current themselves, and without a context the scene keeps its state but uploads and draws
// nothing. Main thread.
class TScene3D : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 9;
    static constexpr int kScrollSteps = 50;
    static constexpr int kGapSteps = 20;
    static constexpr int kStateSteps = 15;
    static constexpr double kZoomMin = 0.4;
    static constexpr double kZoomMax = 2.0;
    static constexpr std::array<std::array<double, 2>, 4> kJitter { { { -0.208147, 0.353730 }, { 0.203849, -0.353780 },
        { -0.292626, -0.149945 }, { 0.296924, 0.149994 } } };

    // state, cash and panel outlive the scene.
    TScene3D(TBrowsingState &state, TCash &cash, TGlPanel &panel, QObject *parent = nullptr);
    ~TScene3D() override;

    TView3DOptions &Options() { return m_options; }
    vimbrel::gl::OutlineFont &Font() { return m_font; }
    // The caption font changed: the lists are built again and every tile measures its captions again.
    void SetCaptionFont(const QFont &font);
    // The type caption of folders (Strings 12) and the loading text (Captions 1300).
    QString FolderText = QStringLiteral("[Folder]");
    QString LoadingText = QStringLiteral("Loading...");

    // ---- GL resources ----
    // Uploads the waiting frames and the logo; with the context current, right after it was made.
    void InitGL();
    // Deletes the font lists and the accumulation buffer; with the context current, before it goes.
    void FreeGL();

    // ---- scene state ----
    TImageInfo *Slot(int number) const { return m_slots[std::size_t(number - 1)].get(); }
    TImageInfo &LogoTile() const { return *m_logo; }
    int CurrentIndex = 0;
    double CurrentPos = 0;
    double ScrollPos = 0;
    int ScrollTarget = 0;
    std::array<double, kSlotCount> SlotPositions {};
    int HoveredSlot = -1;
    bool NeedsRedraw = false;
    double ViewZoom = 1.0;
    double ZoomDelta = 0;
    int ZoomSteps = 10;
    double SceneBrightness = 1.0;
    bool LoadingTextShown = false;
    double LoadingPulse = 0;
    double LoadingPulseStep = 0.1;
    bool LoadingPulseFalling = false;
    std::array<double, kScrollSteps> ScrollTable {};
    int ScrollStep = 0;

    // Scroll, zoom and hover back to their start values; an empty scroll table.
    void ResetAnimation();
    // Nine empty tiles with the slot textures 1 to 9.
    void ResetTiles();
    // Rebuilds the nine slots around CurrentIndex.
    void PrepareScene();
    // Fills a tile for a file of the shown list. afterShift: a file whose cache entry has no picture waits
    // (shift < 9) or gets the no-picture icon at 0.65 (shift >= 9).
    enum class Fill { Prepare, ShortShift, LongShift };
    void LoadSlotImage(TImageInfo &tile, int index, Fill fill = Fill::Prepare);
    // n = new current index - old one: keeps the tiles that stay in view and fills the slots that came free.
    void ShiftImagesArray(int n);
    // Puts a file at the head of the loading queue and wakes the loader.
    void LoadImageFirst(const QString &path);
    // One tick of the tiles: halo fades and the tile states.
    void UpdateSlots();
    // The 50 ms tick: slots, zoom, gap closing; true when a frame should be drawn (NeedsRedraw is cleared).
    bool Tick();
    // The largest index whose track position does not exceed pos, walking from `from`; its position in at.
    int FindCurrent(int from, double pos, double &at) const;
    // Starts a scroll to a file; false when it is already the target or out of range.
    bool StartScroll(int index);
    // One scroll tick; false once the scroll has ended (the timer stops).
    bool ScrollTick();
    bool Scrolling() const { return m_scrolling; }
    void StopScroll() { m_scrolling = false; }
    // The loading text's pulse, one tick.
    void PulseLoading();

    // ---- drawing ----
    // Draws one frame (the variant the two anti-aliasing options choose) with the brightness x; picks the hover
    // at the panel point mouse first. Inside the panel's paint.
    void DrawScene(double x, const QPoint &mouse);
    void DrawThumbnails(unsigned mode, bool reflection, double a, double b);
    void DrawOnePlane(const TImageInfo &tile, bool frame, std::array<double, 3> c1, std::array<double, 3> c0);
    void DrawCaptions(double x);
    void DrawHalos(double a, double b);
    void DrawHalo(int slot, double b, double t);
    void DrawLoadingText();
    // The slot under a panel point (logical pixels), or -1. Inside the panel's paint, the frame's model-view
    // matrix current.
    int DoSelect(int x, int y);

    // The camera track position of an index, walking the row spacings from the current file.
    double TrackPosition(int index) const;
    // Easing of rotations and flips: 0 at step 0, 1 at step 15.
    static double Ease(int step);
    // The gap-closing table T[0..19] and one scroll table entry.
    static const std::array<double, kGapSteps> &GapTable();
    static double ScrollCurve(int i);

signals:
    // A record changed (turned or flipped): its list row and grid entry follow.
    void RecordChanged(int index);
    void ErrorOccurred(const QString &message);

private:
    class ContextScope;
    TImageFileInfo *recordAt(int index) const;
    void refill(int slot, int index, Fill fill);
    void placeAndDraw(unsigned mode, bool reflection, double a, double b, bool captions, double x);
    void drawLogo();
    void drawReflection(double brightness);
    void jitter(int j, const std::function<void()> &content);
    void hover(const QPoint &mouse);

    TBrowsingState &m_state;
    TCash &m_cash;
    TGlPanel &m_panel;
    TView3DOptions m_options;
    vimbrel::gl::OutlineFont m_font;
    TTileContext m_tileContext;
    std::array<std::unique_ptr<TImageInfo>, kSlotCount> m_slots;
    std::unique_ptr<TImageInfo> m_logo;
    TView3DPictures m_pictures;
    vimbrel::gl::AccumulationBuffer m_accum;
    std::array<unsigned, 128> m_selectBuffer {};
    bool m_scrolling = false;
    bool m_glReady = false;
};
