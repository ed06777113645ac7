/*
 * Mixes a layer into an image pixel by pixel with a percentage weight, clipping the layer to the
 * target and skipping pixels of the key colour.
 */
#include "platform/skin/Blend.h"

#include <algorithm>

namespace vimbrel::skin {

void blendLayer(QImage &target, const QImage &layer, QPoint at, int percent, std::optional<QRgb> transparentKey)
{
    percent = std::clamp(percent, 0, 100);
    if (target.format() != QImage::Format_RGB32 && target.format() != QImage::Format_ARGB32
        && target.format() != QImage::Format_ARGB32_Premultiplied) {
        // Other formats are converted so that every scan line can be read as QRgb values.
        target = target.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    // The layer is converted to the target's format so both rows share one pixel layout; the key
    // is compared against these converted pixels.
    const QImage source = layer.convertToFormat(target.format());
    // Clipping to the target keeps both row and column indexes in range. When there is no overlap
    // the area is empty and the loops never run.
    const QRect area = QRect(at, source.size()).intersected(target.rect());
    const int inverse = 100 - percent;
    // This rounds to the nearest value: percent 30 with over 200 and under 100 gives (6000 + 7000
    // + 50) / 100 = 130.
    const auto mix = [&](int over, int under) { return (over * percent + under * inverse + 50) / 100; };
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *dst = reinterpret_cast<QRgb *>(target.scanLine(y));
        const auto *src = reinterpret_cast<const QRgb *>(source.constScanLine(y - at.y()));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb over = src[x - at.x()];
            // Only the RGB bits are compared, so alpha is ignored on both sides.
            if (transparentKey && (over & 0xFFFFFF) == (*transparentKey & 0xFFFFFF)) {
                continue;
            }
            const QRgb under = dst[x];
            dst[x] = qRgba(mix(qRed(over), qRed(under)), mix(qGreen(over), qGreen(under)),
                mix(qBlue(over), qBlue(under)), mix(qAlpha(over), qAlpha(under)));
        }
    }
}

} // namespace vimbrel::skin
