#pragma once

#include <QString>

#include <cstdint>

// The figures of the copy window's refresh, from the byte counters and the time since the run started.
struct TCopyFigures {
    int FilePercent = 0; // of the current file; 100 for an empty one
    int TotalPercent = 0; // of the run; 100 when the run has nothing to copy
    std::int64_t Done = 0; // bytes of the finished files and of the current one
    std::int64_t Speed = -1; // bytes per second; -1 before any time has passed
    std::int64_t LeftMs = -1; // estimated time left; -1 before anything is done
};

// Percentages round halves to even and stay within 0 to 100; nothing is ever divided by zero.
TCopyFigures ComputeCopyFigures(
    std::int64_t fileCopied, std::int64_t fileSize, std::int64_t finished, std::int64_t total, std::int64_t elapsedMs);

// A duration as hours, minutes and seconds: "0:00:07", "12:03:59".
QString FormatDuration(std::int64_t ms);
