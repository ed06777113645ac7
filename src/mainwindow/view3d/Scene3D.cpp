/*
 * Runs the carousel of the 3D view: tiles in m_slots, where slot k shows the shown-file entry
 * CurrentIndex + k − 5, laid out at positions that add up each record's row spacing. Tick advances
 * each frame: tile turns, flips and loading steps in UpdateSlots, the zoom, and the spacing of
 * opening gaps. StartScroll and ScrollTick move ScrollPos along a precomputed curve. Both paths
 * map the new position to an index with FindCurrent and move tiles with ShiftImagesArray before
 * CurrentIndex changes, so the shift works from the old index. A tile's texture name goes with it
 * when tiles are swapped, and a refilled slot keeps the name of the tile it replaces. Steps that
 * may touch GL run inside a ContextScope, so they also work outside paint.
 */
#include "mainwindow/view3d/Scene3D.h"

#include "catalogue/ImageFileList.h"
#include "catalogue/ThumbCache.h"
#include "core/FileTypes.h"
#include "mainwindow/browse/BrowsingState.h"
#include "platform/gl/GlPanel.h"

#include <QOpenGLContext>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Edge in pixels reported as the original size of folder, waiting and no-picture icons.
constexpr int kIconEdge = 128;

} // namespace

// Makes the panel's context current for an operation started outside its paint, and gives it back after.
class TScene3D::ContextScope {
public:
    explicit ContextScope(TGlPanel &panel)
        : m_panel(panel)
        , m_ready(panel.ContextReady())
    {
        // A ready panel is made current only when its context is not current already, so in nested
        // scopes the outermost one does the work.
        if (m_ready && QOpenGLContext::currentContext() != panel.context()) {
            panel.makeCurrent();
            m_made = true;
        }
    }
    ~ContextScope()
    {
        // Only the scope that made the context current gives it back, so an enclosing paint keeps
        // its context.
        if (m_made) {
            m_panel.doneCurrent();
        }
    }
    ContextScope(const ContextScope &) = delete;
    ContextScope &operator=(const ContextScope &) = delete;

private:
    TGlPanel &m_panel;
    bool m_ready;
    bool m_made = false;
};

TScene3D::TScene3D(TBrowsingState &state, TCash &cash, TGlPanel &panel, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_cash(cash)
    , m_panel(panel)
    , m_pictures(TView3DPictures::Make())
{
    m_tileContext.Font = &m_font;
    m_tileContext.Options = &m_options;
    m_logo = std::make_unique<TImageInfo>(m_tileContext);
    // The logo is a flat, shown tile four times as wide as high; it gets its texture in InitGL.
    m_logo->FAspect = 4;
    m_logo->FState = 3;
    m_logo->FTilted = false;
    m_logo->FScale = 1;
    // Before InitGL the tiles have texture name 0, so their uploads are skipped until then.
    ResetTiles();
}

TScene3D::~TScene3D() = default;

void TScene3D::SetCaptionFont(const QFont &font)
{
    {
        // Lists exist only where a context made them.
        ContextScope scope(m_panel);
        m_font.SetFont(font);
    }
    // Shortened captions depend on glyph widths, so every tile is measured again with the new
    // font.
    for (const auto &tile : m_slots) {
        tile->UpdateCaptions();
        tile->FUnderline = font.underline();
    }
    NeedsRedraw = true;
}

void TScene3D::InitGL()
{
    // Set first so that ResetTiles below hands out real texture names.
    m_glReady = true;
    for (int i = 0; i < 10; ++i) {
        // A passing tile uploads each frame into its fixed texture, which stays.
        TImageInfo frame(m_tileContext, m_panel.TextureName(10 + i));
        frame.SetBitmap(m_pictures.WaitFrames[std::size_t(i)]);
        // The name stays usable after the temporary tile is destroyed, since its destructor only
        // clears the loaded flag and an in-use mark it never had.
        m_tileContext.WaitTextures[std::size_t(i)] = frame.FTextureName;
    }
    // Names 10 to 19 hold the wait frames and 50 holds the logo.
    m_logo->FTextureName = m_panel.TextureName(50);
    m_logo->SetBitmap(m_pictures.Logo);
    // The tiles get their textures; what they show is filled again.
    ResetTiles();
    PrepareScene();
}

void TScene3D::FreeGL()
{
    // After this, m_glReady being false makes ResetTiles hand out texture 0 again.
    m_font.DeleteLists();
    m_accum.Release();
    m_glReady = false;
}

TImageFileInfo *TScene3D::recordAt(int index) const
{
    const TImageFileList &shown = m_state.ShownFiles();
    // Out-of-range indices, such as empty slots past either end of the list, give null.
    if (index < 0 || index >= shown.Count()) {
        return nullptr;
    }
    return shown.Objects(index);
}

namespace {

double spacingOf(const TImageFileInfo *record)
{
    // A missing record or a spacing of 0 or less counts as the default of 2, the same step per
    // index that StartScroll assumes.
    return record && record->RowSpacing > 0 ? record->RowSpacing : 2.0;
}

} // namespace

// ---- slots

void TScene3D::ResetAnimation()
{
    CurrentIndex = 0;
    CurrentPos = 0;
    ScrollPos = 0;
    ScrollTarget = 0;
    SlotPositions.fill(0);
    HoveredSlot = -1;
    ViewZoom = 1.0;
    ZoomDelta = 0;
    // ZoomSteps at 10 tells Tick that no zoom is running; HoveredSlot -1 means no tile is hovered.
    ZoomSteps = 10;
    ScrollTable.fill(0);
    ScrollStep = 0;
    m_scrolling = false;
}

void TScene3D::ResetTiles()
{
    ContextScope scope(m_panel);
    // Each slot k gets a fresh tile with texture name k; the replaced tiles' destructors release
    // their cache entries' in-use marks.
    for (int k = 1; k <= kSlotCount; ++k) {
        m_slots[std::size_t(k - 1)]
            = std::make_unique<TImageInfo>(m_tileContext, m_glReady ? m_panel.TextureName(k) : 0);
    }
    NeedsRedraw = true;
}

void TScene3D::LoadSlotImage(TImageInfo &tile, int index, Fill fill)
{
    // A missing record leaves the tile empty and unloaded, and UpdateSlots skips such tiles.
    const TImageFileInfo *record = recordAt(index);
    if (!record) {
        return;
    }
    const QString path = m_state.ShownFiles().Strings(index);
    tile.FFileIndex = index;
    tile.FUnderline = m_font.Font().underline();
    if (record->IsFolder) {
        // Folders: ".." gets the parent icon and others the folder icon, at scale 0.65, shown at
        // once (state 3) and left untilted.
        const bool parent = record->FileName == QLatin1String("..");
        tile.SetCaption(record->FileName);
        tile.SetTypeCaption(FolderText);
        tile.FOrigWidth = kIconEdge;
        tile.FOrigHeight = kIconEdge;
        tile.FScale = 0.65;
        tile.SetBitmap(parent ? m_pictures.ParentIcon : m_pictures.FolderIcon);
        tile.FState = 3;
        tile.FAspect = 1;
        return;
    }
    // A file's stored rotation and flips are applied to the tile; each flip is kept as a
    // 180-degree turn about its axis.
    tile.FAngleZ = record->Angle;
    tile.FVFliped = record->VFliped != 0;
    if (tile.FVFliped) {
        tile.FAngleY = 180;
    }
    tile.FHFliped = record->HFliped != 0;
    if (tile.FHFliped) {
        tile.FAngleX = 180;
    }
    // Pinning looks the path up in the cache; the tile then holds the handle and marks it in use.
    TBmpCashHandle entry = m_cash.PinFile(path);
    tile.SetCacheItem(entry);
    tile.SetCaption(record->Caption.isEmpty() ? record->FileName : record->Caption);
    tile.SetTypeCaption(FileTypes.Description(record->FileTypeIndex));
    // A cached picture is shown straight away: 640×480 gives aspect 1.333 and, with a side over
    // 256, scale 1.
    if (entry && !entry->Bitmap.isNull()) {
        tile.FAspect = entry->Height > 0 ? double(entry->Width) / entry->Height : 1.0;
        tile.FOrigWidth = entry->Width;
        tile.FOrigHeight = entry->Height;
        tile.FScale = TileScale(entry->Width, entry->Height);
        tile.SetBitmap(entry->Bitmap);
        tile.FTilted = true;
        tile.FState = 3;
    } else if (entry && fill != Fill::ShortShift) {
        tile.FTilted = true;
        tile.SetCaption(record->FileName);
        tile.FOrigWidth = kIconEdge;
        tile.FOrigHeight = kIconEdge;
        tile.FScale = fill == Fill::LongShift ? 0.65 : 0.5;
        tile.SetBitmap(m_pictures.NoPictureIcon);
        tile.FState = 7;
        tile.FAspect = 1;
    } else {
        tile.FTilted = false;
        tile.FOrigWidth = kIconEdge;
        tile.FOrigHeight = kIconEdge;
        tile.FScale = 0.5;
        tile.SetBitmap(m_pictures.WaitFrames[0]);
        tile.FState = 4;
        LoadImageFirst(path);
    }
}

void TScene3D::PrepareScene()
{
    ContextScope scope(m_panel);
    try {
        // Starts from fresh tiles, so slots without a file stay empty.
        ResetTiles();
        const int count = m_state.ShownFiles().Count();
        if (count == 0 || CurrentIndex < 0 || CurrentIndex >= count) {
            return;
        }
        // The current file goes in slot 5 (m_slots[4]), with up to four files on each side: with 3
        // files and CurrentIndex 0, only slots 5 to 7 are filled.
        for (int k = 0; k <= std::min(count - CurrentIndex - 1, 4); ++k) {
            LoadSlotImage(*m_slots[std::size_t(4 + k)], CurrentIndex + k);
        }
        for (int k = 1; k <= std::min(CurrentIndex, 4); ++k) {
            LoadSlotImage(*m_slots[std::size_t(4 - k)], CurrentIndex - k);
        }
        NeedsRedraw = true;
    } catch (const std::exception &e) {
        // Errors from the list or the cache are reported through ErrorOccurred with the function's
        // name and are not passed on.
        emit ErrorOccurred(QStringLiteral("PrepareScene(): ") + QString::fromUtf8(e.what()));
    }
}

void TScene3D::refill(int slot, int index, Fill fill)
{
    // The new tile takes over the texture name of the one it replaces; destroying the old tile
    // releases its cache entry's mark.
    auto &place = m_slots[std::size_t(slot - 1)];
    const unsigned name = place->FTextureName;
    place = std::make_unique<TImageInfo>(m_tileContext, name);
    // Without a record the slot stays an empty, unloaded tile.
    if (recordAt(index)) {
        LoadSlotImage(*place, index, fill);
    }
}

void TScene3D::ShiftImagesArray(int n)
{
    if (n == 0) {
        return;
    }
    ContextScope scope(m_panel);
    // current is the index after the move, so CurrentIndex must still hold the old one.
    const int current = CurrentIndex + n;
    try {
        // Moving forward by n, each tile goes n slots to the left, e.g. with n = 2 slot 3 becomes
        // slot 1. The n tiles that fell off the left come round into the last slots and are
        // refilled.
        if (n > 0 && n < kSlotCount) {
            // The hovered slot moves with its tile; leaving the row on the left, or being -1
            // already, gives -1.
            HoveredSlot -= n;
            if (HoveredSlot < 1) {
                HoveredSlot = -1;
            }
            for (int k = n + 1; k <= kSlotCount; ++k) {
                std::swap(m_slots[std::size_t(k - 1)], m_slots[std::size_t(k - n - 1)]);
            }
            for (int k = kSlotCount + 1 - n; k <= kSlotCount; ++k) {
                // Slot k shows index current + k − 5, so the current file lands in slot 5.
                refill(k, current + k - 5, Fill::ShortShift);
            }
        } else if (n < 0 && n > -kSlotCount) {
            const int m = -n;
            // Only a real hovered slot is moved; one pushed past the right end becomes -1.
            if (HoveredSlot > 0) {
                HoveredSlot += m;
                if (HoveredSlot > kSlotCount) {
                    HoveredSlot = -1;
                }
            }
            // Moving back, tiles go m slots to the right, working down from the right so that each
            // tile is moved before its slot is taken; slots 1 to m are refilled.
            for (int k = kSlotCount - m; k >= 1; --k) {
                std::swap(m_slots[std::size_t(k - 1)], m_slots[std::size_t(k + m - 1)]);
            }
            for (int k = 1; k <= m; ++k) {
                refill(k, current + k - 5, Fill::ShortShift);
            }
        } else {
            // A jump of the row's length or more keeps no tile: all are replaced and filled as a
            // long shift.
            ResetTiles();
            for (int k = 1; k <= kSlotCount; ++k) {
                refill(k, current + k - 5, Fill::LongShift);
            }
        }
        NeedsRedraw = true;
    } catch (const std::exception &e) {
        emit ErrorOccurred(QStringLiteral("ShiftImagesArray(%1): %2").arg(n).arg(QString::fromUtf8(e.what())));
    }
}

void TScene3D::LoadImageFirst(const QString &path)
{
    try {
        m_state.QueueThumbnailFirst(path);
    } catch (const std::exception &e) {
        emit ErrorOccurred(QStringLiteral("LoadImageFirst(%1): %2").arg(path, QString::fromUtf8(e.what())));
    }
}

// ---- animation

double TScene3D::Ease(int step)
{
    // At step kStateSteps the log is 0 and the result exactly 1, so a turn ends on its full angle.
    // With 10 steps left it gives about 0.89, and with 5 left about 0.999.
    return 1.0 - std::pow(std::log10(1.0 + 0.6 * (kStateSteps - step)), 13);
}

const std::array<double, TScene3D::kGapSteps> &TScene3D::GapTable()
{
    static const std::array<double, kGapSteps> table = [] {
        std::array<double, kGapSteps> t {};
        for (int j = 0; j < kGapSteps; ++j) {
            // j = 0 gives 1, and j = 19 would give 0, since 1 + 0.45·19 = 9.55. Tick multiplies
            // the value by the record's extra spacing, so the gap shrinks from full to none; the
            // table is built once, on first use.
            t[std::size_t(j)] = 1.0 - std::pow(std::log10(1.0 + 0.45 * j) / std::log10(9.55), 10);
        }
        return t;
    }();
    return table;
}

double TScene3D::ScrollCurve(int i)
{
    // The last index gives log10(1) = 0 and so 1, making the last table entry the exact target.
    return 1.0 - std::pow(std::log10(9.0 / 50.0 * (kScrollSteps - i - 1) + 1.0), 10);
}

void TScene3D::UpdateSlots()
{
    ContextScope scope(m_panel);
    for (int s = 1; s <= kSlotCount; ++s) {
        TImageInfo &tile = *m_slots[std::size_t(s - 1)];
        // Unloaded tiles, such as empty slots, are not animated.
        if (!tile.FLoaded) {
            continue;
        }
        // The halo runs up to step 20, adding its delta at each step.
        if (tile.FHaloStep < 20) {
            ++tile.FHaloStep;
            tile.FHaloValue += tile.FHaloDelta;
            NeedsRedraw = true;
        }
        TImageFileInfo *record = recordAt(tile.FFileIndex);
        // Folders, and tiles whose index is no longer listed, skip the state machine.
        if (!record || record->IsFolder) {
            continue;
        }
        switch (tile.FState) {
        // State 0 turns by 90 degrees times FDirection. At the end the angle is brought into 0–360
        // (e.g. 270 + 90 becomes 0), written back to the record, marked modified and announced.
        case 0:
            ++tile.FStep;
            tile.FAngleZ = tile.FStartAngle + Ease(tile.FStep) * 90 * tile.FDirection;
            if (tile.FStep >= kStateSteps) {
                tile.FState = 3;
                while (tile.FAngleZ >= 360) {
                    tile.FAngleZ -= 360;
                }
                while (tile.FAngleZ < 0) {
                    tile.FAngleZ += 360;
                }
                record->Angle = tile.FAngleZ;
                record->Modified = 1;
                emit RecordChanged(tile.FFileIndex);
            }
            NeedsRedraw = true;
            break;
        case 1:
        // States 1 and 2 turn Y or X by 180 degrees; one subtraction brings the angle back below
        // 360 when the start lay in 0–360. The flip flag then toggles and is stored.
        case 2: {
            double &angle = tile.FState == 1 ? tile.FAngleY : tile.FAngleX;
            ++tile.FStep;
            angle = tile.FStartAngle + Ease(tile.FStep) * 180;
            if (tile.FStep >= kStateSteps) {
                if (angle >= 360) {
                    angle -= 360;
                }
                if (tile.FState == 1) {
                    tile.FVFliped = !tile.FVFliped;
                    record->VFliped = tile.FVFliped;
                } else {
                    tile.FHFliped = !tile.FHFliped;
                    record->HFliped = tile.FHFliped;
                }
                tile.FState = 3;
                record->Modified = 1;
                emit RecordChanged(tile.FFileIndex);
            }
            NeedsRedraw = true;
            break;
        }
        // While waiting, the cache is polled each tick. Once an entry is pinned the tile moves to
        // state 5; otherwise the wait frame advances and wraps from 10 back to 1, the range
        // DrawTile shows.
        case 4:
            if (TBmpCashHandle entry = m_cash.PinFile(m_state.ShownFiles().Strings(tile.FFileIndex))) {
                tile.SetCacheItem(std::move(entry));
                tile.FState = 5;
                tile.FStep = 1;
            } else {
                if (++tile.FStep > 10) {
                    tile.FStep = 1;
                }
                NeedsRedraw = true;
            }
            break;
        case 5:
            // After seven more ticks the picture is uploaded (or the no-picture icon if the entry
            // still has none), and the tile becomes tilted.
            if (++tile.FStep >= 8) {
                tile.FScale = 1;
                tile.FStep = 1;
                tile.FState = 6;
                tile.FTilted = true;
                const TBmpCashHandle &entry = tile.FCacheItem();
                if (entry && !entry->Bitmap.isNull()) {
                    tile.FAspect = entry->Height > 0 ? double(entry->Width) / entry->Height : 1.0;
                    tile.FOrigWidth = entry->Width;
                    tile.FOrigHeight = entry->Height;
                    tile.FScale = TileScale(entry->Width, entry->Height);
                    tile.SetBitmap(entry->Bitmap);
                } else {
                    tile.FAspect = 1;
                    tile.FOrigWidth = kIconEdge;
                    tile.FOrigHeight = kIconEdge;
                    tile.FScale = 0.5;
                    tile.SetBitmap(m_pictures.NoPictureIcon);
                }
            }
            NeedsRedraw = true;
            break;
        case 6:
            // After seven further ticks the tile settles as shown (3) or as having no picture (7).
            if (++tile.FStep > 7) {
                const TBmpCashHandle &entry = tile.FCacheItem();
                tile.FState = entry && !entry->Bitmap.isNull() ? 3 : 7;
            }
            NeedsRedraw = true;
            break;
        default:
            break;
        }
    }
}

int TScene3D::FindCurrent(int from, double pos, double &at) const
{
    const TImageFileList &shown = m_state.ShownFiles();
    const int count = shown.Count();
    if (count == 0) {
        at = 0;
        return 0;
    }
    // Positions are sums of spacings: a target reached by adding the same steps must count as reached.
    constexpr double kSlack = 1e-9;
    // from is clamped into the list; when it was already in range, CurrentPos is taken as its
    // position, which holds because the callers here pass CurrentIndex.
    int i = std::clamp(from, 0, count - 1);
    double p = from == i ? CurrentPos : TrackPosition(i);
    // Moves forward while the next record's position (this one's plus the next's spacing) is not
    // beyond pos, then back while past it. The result is the last index at or before pos: spacings
    // of 2, index 3 at 6 and pos 9.5 give index 4 at 8.
    while (i + 1 < count && p + spacingOf(shown.Objects(i + 1)) <= pos + kSlack) {
        p += spacingOf(shown.Objects(i + 1));
        ++i;
    }
    while (i > 0 && p > pos + kSlack) {
        p -= spacingOf(shown.Objects(i));
        --i;
    }
    at = p;
    return i;
}

double TScene3D::TrackPosition(int index) const
{
    const TImageFileList &shown = m_state.ShownFiles();
    double p = CurrentPos;
    // Walks from CurrentIndex towards index, adding the spacing of each record entered and
    // subtracting that of each record left, stopping at the list's ends.
    for (int i = CurrentIndex; i < index && i + 1 < shown.Count(); ++i) {
        p += spacingOf(shown.Objects(i + 1));
    }
    for (int i = CurrentIndex; i > index && i > 0; --i) {
        p -= spacingOf(shown.Objects(i));
    }
    return p;
}

bool TScene3D::Tick()
{
    ContextScope scope(m_panel);
    UpdateSlots();
    // ZoomSteps below 10 means a zoom is running; reaching a bound clamps the zoom and ends it
    // early.
    if (ZoomSteps < 10) {
        ViewZoom += ZoomDelta;
        ++ZoomSteps;
        NeedsRedraw = true;
        if (ViewZoom < kZoomMin || ViewZoom > kZoomMax) {
            ViewZoom = std::clamp(ViewZoom, kZoomMin, kZoomMax);
            ZoomSteps = 10;
        }
    }
    QStringList &gaps = m_state.GapList();
    if (!gaps.isEmpty()) {
        const TImageFileList &shown = m_state.ShownFiles();
        // The loop works on a copy because finished and vanished names are removed from the list
        // as it goes.
        const QStringList names = gaps;
        for (const QString &name : names) {
            const int index = shown.IndexOf(name);
            TImageFileInfo *record = index >= 0 ? shown.Objects(index) : nullptr;
            if (!record) {
                gaps.removeAll(name);
                continue;
            }
            const double s0 = record->RowSpacing;
            // The spacing follows GapTable at the record's step: e.g. extra 3 at a table value of
            // 0.5 gives 3.5; the table's end leaves the plain 2.
            const double s1
                = GapTable()[std::size_t(std::clamp(record->GapStep, 0, kGapSteps - 1))] * record->ExtraSpacing + 2.0;
            record->RowSpacing = s1;
            ++record->GapStep;
            // A changed spacing moves every record from index on, so the current position moves by
            // the same amount when the current record is at or after it.
            if (CurrentIndex >= index) {
                CurrentPos -= s0 - s1;
            }
            if (record->GapStep >= kGapSteps) {
                gaps.removeAll(name);
            }
        }
        double at = 0;
        // ScrollPos stayed put while the positions moved, so the current index is found again;
        // tiles shift before CurrentIndex changes, because the shift counts from the old index.
        const int found = FindCurrent(CurrentIndex, ScrollPos, at);
        if (found != CurrentIndex) {
            ShiftImagesArray(found - CurrentIndex);
            CurrentIndex = found;
        }
        CurrentPos = at;
        NeedsRedraw = true;
    }
    // The request is cleared even during a scroll, when no draw is reported.
    const bool draw = NeedsRedraw && !m_scrolling;
    NeedsRedraw = false;
    return draw;
}

bool TScene3D::StartScroll(int index)
{
    // A negative index, or the target already set, starts nothing.
    if (index < 0 || index == ScrollTarget) {
        return false;
    }
    ScrollTarget = index;
    ScrollStep = 0;
    // The target position assumes a spacing of 2 per index: from ScrollPos 4 to index 5 the delta
    // is 6, and the table ends at 10.
    const double delta = 2.0 * index - ScrollPos;
    for (int i = 0; i < kScrollSteps; ++i) {
        ScrollTable[std::size_t(i)] = ScrollPos + ScrollCurve(i) * delta;
    }
    m_scrolling = true;
    return true;
}

bool TScene3D::ScrollTick()
{
    ++ScrollStep;
    // Each tick takes the next table entry; the tick past the last one ends the scroll and leaves
    // ScrollPos at the last entry.
    if (ScrollStep < kScrollSteps) {
        ScrollPos = ScrollTable[std::size_t(ScrollStep)];
    } else {
        m_scrolling = false;
    }
    double at = 0;
    const int found = FindCurrent(CurrentIndex, ScrollPos, at);
    CurrentPos = at;
    const int old = CurrentIndex;
    if (found != old) {
        // The shift fills around the new index, which it computes from the old one.
        CurrentIndex = old;
        ShiftImagesArray(found - old);
    }
    CurrentIndex = found;
    return m_scrolling;
}

void TScene3D::PulseLoading()
{
    // LoadingPulse runs back and forth between 0 and 1 in steps of LoadingPulseStep, clamping at
    // each end before it turns round.
    if (LoadingPulseFalling) {
        LoadingPulse -= LoadingPulseStep;
        if (LoadingPulse < 0) {
            LoadingPulse = 0;
            LoadingPulseFalling = false;
        }
    } else {
        LoadingPulse += LoadingPulseStep;
        if (LoadingPulse > 1) {
            LoadingPulse = 1;
            LoadingPulseFalling = true;
        }
    }
}
