#pragma once

// Mixing one picture into another with a weight and a transparent key colour. Needs only QtGui.

#include <QImage>
#include <QPoint>

#include <optional>

namespace vimbrel::skin {

// Mixes layer into target with its top-left at `at`: each covered pixel becomes
// (layer x percent + target x (100 - percent)) / 100 per channel, percent clamped to 0..100.
// Layer pixels whose RGB equals transparentKey (typically magenta, 0xFF00FF) leave the target as it is.
// The target is converted to a 32-bit format first when it is not one; the parts outside it are skipped.
void blendLayer(
    QImage &target, const QImage &layer, QPoint at, int percent, std::optional<QRgb> transparentKey = std::nullopt);

} // namespace vimbrel::skin
