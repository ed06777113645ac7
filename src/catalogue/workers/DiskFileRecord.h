#pragma once

#include "catalogue/ImageFileInfo.h"

#include <QString>

#include <cstdint>
#include <memory>

// The record of a picture file found on disk that has no catalogue row yet: name, type, size, folder and the
// file's date (as given), marked Matched; with autoRotate its EXIF orientation, when there is one, sets rotation
// and flip. folder ends with "/". Any thread.
std::unique_ptr<TImageFileInfo> NewDiskFileRecord(const QString &folder, const QString &name, std::int64_t size,
    TDateTime fileDate, std::int32_t catalogId, bool autoRotate);
