/*
 * Builds a catalogue record for a file found on disk from the given folder, name, size and date,
 * and can take the picture's EXIF orientation as its rotation and flip.
 */
#include "catalogue/workers/DiskFileRecord.h"

#include "core/FileTypes.h"
#include "core/Helpers.h"
#include "platform/imaging/Imaging.h"

std::unique_ptr<TImageFileInfo> NewDiskFileRecord(const QString &folder, const QString &name, std::int64_t size,
    TDateTime fileDate, std::int32_t catalogId, bool autoRotate)
{
    // The path is a plain concatenation, so folder must already end with the separator.
    const QString path = folder + name;
    auto record = std::make_unique<TImageFileInfo>();
    record->FileName = name;
    record->FileTypeIndex = GetFileTypeIndex(path);
    record->FileSize = size;
    record->RowSpacing = 2.0;
    record->CatalogID = catalogId;
    record->FolderPath = folder;
    record->FileDate = fileDate;
    record->TypeName = GetUpperExt(name);
    record->Matched = 1;
    if (autoRotate) {
        // A picture whose metadata cannot be read simply has no orientation.
        vimbrel::imaging::ImageParams params;
        if (vimbrel::imaging::readParams(path, params) && params.hasExif) {
            OrientationToTransform(params.orientation, record.get());
        }
    }
    return record;
}
