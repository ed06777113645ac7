// libFuzzer entry for the metadata reader: EXIF fields, IPTC list and the EXIF thumbnail of arbitrary bytes.
#include "platform/imaging/Imaging.h"
#include "platform/imaging/Metadata.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    vimbrel::imaging::setPixelLimit(std::int64_t(1) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    vimbrel::imaging::Metadata metadata;
    if (!metadata.readFromData(bytes)) {
        return 0;
    }
    metadata.exifFields();
    metadata.orientation();
    metadata.iptc();
    metadata.exifThumbnail();
    return 0;
}
