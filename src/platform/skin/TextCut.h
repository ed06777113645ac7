#pragma once

// Shortening a caption to a width with "...", as the skinned controls show long texts. Needs only QtGui.

#include <QFontMetrics>
#include <QString>

namespace vimbrel::skin {

// The text when it fits in width pixels; otherwise its longest beginning followed by "..." that fits
// (trailing blanks of the beginning dropped), or "..." alone / empty when even that does not fit.
QString cutText(const QFontMetrics &metrics, const QString &text, int width);

} // namespace vimbrel::skin
