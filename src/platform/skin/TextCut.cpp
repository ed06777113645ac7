#include "platform/skin/TextCut.h"

namespace vimbrel::skin {

QString cutText(const QFontMetrics &metrics, const QString &text, int width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const QString dots = QStringLiteral("...");
    if (metrics.horizontalAdvance(dots) > width) {
        return {};
    }
    // Binary search on the number of characters kept; advance grows with length.
    qsizetype low = 0;
    qsizetype high = text.size();
    while (low < high) {
        const qsizetype middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.left(middle) + dots) <= width) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    qsizetype keep = low;
    // Never split a surrogate pair.
    if (keep > 0 && keep < text.size() && text.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    QString head = text.left(keep);
    while (!head.isEmpty() && head.back().isSpace()) {
        head.chop(1);
    }
    return head + dots;
}

} // namespace vimbrel::skin
