/*
 * Pure arithmetic behind the copy window's refresh: percentages of the current file and of the
 * whole run, bytes per second, estimated time left, and an h:mm:ss formatter. No call divides by a
 * zero or negative whole.
 */
#include "dialogs/CopyFigures.h"

#include <algorithm>
#include <cmath>

namespace {

int percentOf(std::int64_t part, std::int64_t whole)
{
    if (whole <= 0) {
        return 100;
    }
    // With the default rounding mode, halves go to even: 1 of 8 gives 12.5, which becomes 12. The
    // clamp absorbs a part larger than the whole, or a negative part.
    const double percent = std::nearbyint(static_cast<double>(part) * 100.0 / static_cast<double>(whole));
    return static_cast<int>(std::clamp(percent, 0.0, 100.0));
}

} // namespace

TCopyFigures ComputeCopyFigures(
    std::int64_t fileCopied, std::int64_t fileSize, std::int64_t finished, std::int64_t total, std::int64_t elapsedMs)
{
    TCopyFigures figures;
    figures.FilePercent = percentOf(fileCopied, fileSize);
    figures.Done = finished + fileCopied;
    figures.TotalPercent = percentOf(figures.Done, total);
    if (elapsedMs > 0) {
        figures.Speed = static_cast<std::int64_t>(
            std::nearbyint(static_cast<double>(figures.Done) * 1000.0 / static_cast<double>(elapsedMs)));
    }
    if (figures.Done > 0 && elapsedMs > 0) {
        // Projects the run's whole duration from the rate so far. With total 10 MB, done 2.5 MB
        // and 2000 ms elapsed, whole is 8000 and 6000 ms are left. If done exceeds total, the
        // result is clamped to 0.
        const double whole = static_cast<double>(total) / static_cast<double>(figures.Done) * elapsedMs;
        figures.LeftMs = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::nearbyint(whole)) - elapsedMs);
    }
    return figures;
}

QString FormatDuration(std::int64_t ms)
{
    // Negative input shows as "0:00:00"; 3,723,000 ms is 3723 s, which prints as "1:02:03". Hours
    // never wrap.
    const std::int64_t seconds = std::max<std::int64_t>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
