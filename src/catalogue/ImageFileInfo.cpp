/*
 * Maintains the in-memory file record: resetting its view fields, keeping Rating and RatingMask in
 * step, marking custom orders as changes, copying records and turning EXIF orientations into Angle
 * and VFliped.
 */
#include "catalogue/ImageFileInfo.h"

#include <algorithm>

void TImageFileInfo::Clear()
{
    IsFolder = 0;
    Selected = 0;
    Focused = 0;
    Matched = 0;
    GapStep = 0;
    Angle = 0;
    VFliped = 0;
    HFliped = 0;
    Width = 0;
    Height = 0;
    Rating = 0;
    Modified = 0;
    PeopleModified = 0;
    ExtraSpacing = 0;
    Caption.clear();
    TypeName.clear();
    FolderPath.clear();
    FileTypeIndex = -1;
    FolderIndex = -1;
    AlbumIndex = -1;
    // The mask bit for rating 0, 1 << 0, matching what SetRating would set.
    RatingMask = 1;
}

void TImageFileInfo::SetRating(int value)
{
    if (value == Rating) {
        return;
    }
    // Example: 7 is clamped to 5 and RatingMask becomes 1 << 5 = 32.
    const int rating = std::clamp(value, 0, 5);
    Rating = static_cast<std::uint8_t>(rating);
    RatingMask = static_cast<std::uint8_t>(1u << rating);
}

void TImageFileInfo::SetFolderIndex(std::int32_t value)
{
    if (value != FolderIndex) {
        FolderIndex = value;
        Modified = 1;
    }
}

void TImageFileInfo::SetAlbumIndex(std::int32_t value)
{
    if (value != AlbumIndex) {
        AlbumIndex = value;
        Modified = 1;
    }
}

void CopyFileInfo(TImageFileInfo *target, const TImageFileInfo *source)
{
    if (target == source) {
        return;
    }
    const int rating = source->Rating;
    *target = *source;
    // Through the setter, so that RatingMask follows the rating even where the source's mask was stale.
    target->Rating = 0;
    target->RatingMask = 1;
    target->SetRating(rating);
}

void OrientationToTransform(int orientation, TImageFileInfo *info)
{
    switch (orientation) {
    case 2:
        info->VFliped = 1;
        break;
    case 3:
        info->Angle = 180;
        break;
    case 4:
        info->Angle = 180;
        info->VFliped = 1;
        break;
    case 5:
        info->Angle = 90;
        info->VFliped = 1;
        break;
    case 6:
        info->Angle = 90;
        break;
    case 7:
        info->Angle = 270;
        info->VFliped = 1;
        break;
    case 8:
        info->Angle = 270;
        break;
    default:
        break;
    }
}
