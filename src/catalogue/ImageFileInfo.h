#pragma once

#include "platform/db/DateTime.h"

#include <QString>

#include <cstdint>
#include <vector>

// One person tagged on a picture: the PeopleList index and the face rectangle in image pixels
// (Right = Left + width, Bottom = Top + height).
struct TPeopleOnImage {
    std::int32_t PeopleIndex = 0;
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Bottom = 0;
    std::int32_t Right = 0;
    bool operator==(const TPeopleOnImage &) const = default;
};

// A stored tag whose person is not in PeopleList: never shown, but written back unchanged with the record's tags.
struct TUnlistedPeopleTag {
    std::int32_t PeopleID = 0;
    std::int32_t Top = 0;
    std::int32_t Left = 0;
    std::int32_t Bottom = 0;
    std::int32_t Right = 0;
    bool operator==(const TUnlistedPeopleTag &) const = default;
};

// The in-memory record of one file or folder of a list, mirroring its FILES row, its people tags and view state.
// Belongs to the thread that built it until handed over; afterwards only the main thread changes it.
class TImageFileInfo {
public:
    TImageFileInfo() { Clear(); }

    // Resets the view state and the catalogue fields that a new reading fills; ID, FileName, CategoryID,
    // CatalogID, FileDate, FileSize, RowSpacing and the tags are kept.
    void Clear();
    // Caps at 5 and keeps RatingMask in step; does not mark the record changed.
    void SetRating(int value);
    // Store a custom order (-1 = none) and mark the record changed when it differs.
    void SetFolderIndex(std::int32_t value);
    void SetAlbumIndex(std::int32_t value);

    std::uint8_t Rating = 0;
    std::uint8_t IsFolder = 0;
    std::int32_t FileTypeIndex = -1;
    double RowSpacing = 0;
    double ExtraSpacing = 0;
    std::int32_t ID = 0;
    QString Caption;
    QString FileName;
    QString TypeName;
    QString FolderPath; // ends with "/"
    std::int32_t CategoryID = 0;
    std::int32_t CatalogID = 0;
    double Angle = 0;
    std::uint8_t VFliped = 0; // mirrored left to right
    std::uint8_t HFliped = 0; // upside down
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    TDateTime FileDate = 0;
    std::int64_t FileSize = 0;
    std::uint8_t Modified = 0;
    std::int32_t GapStep = 0;
    std::uint8_t Selected = 0;
    std::uint8_t Focused = 0;
    std::uint8_t Matched = 0;
    std::uint8_t RatingMask = 1;
    std::uint8_t PeopleModified = 0;
    std::vector<TPeopleOnImage> People;
    std::int32_t FolderIndex = -1;
    std::int32_t AlbumIndex = -1;
    std::vector<TUnlistedPeopleTag> UnlistedPeople;
};

// Copies every field; the target gets its own copy of the tags.
void CopyFileInfo(TImageFileInfo *target, const TImageFileInfo *source);

// Sets Angle and VFliped from an EXIF orientation (1..8; other values change nothing). No lock, no database.
void OrientationToTransform(int orientation, TImageFileInfo *info);
