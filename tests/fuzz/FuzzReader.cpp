// libFuzzer entry for one reader: the bytes go through the parameter reader, the full decoder and the
// thumbnail decoder under the name given at build time (which picks the format when the content does not).
#include "platform/imaging/Imaging.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Small enough that every accepted picture decodes quickly, big enough for real headers.
    vimbrel::imaging::setPixelLimit(std::int64_t(1) << 20);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString name = QStringLiteral(VIMBREL_FUZZ_NAME);
    vimbrel::imaging::ImageParams params;
    vimbrel::imaging::readParams(bytes, name, params);
    vimbrel::imaging::load(bytes, name);
    vimbrel::imaging::loadThumbnail(bytes, name, 48);
    return 0;
}
