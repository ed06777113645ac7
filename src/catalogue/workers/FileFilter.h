#pragma once

#include "catalogue/workers/FileMask.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TImageFileInfo;
class TImageFileList;

// Mirror of the main window's "Use Filter" box: set on the main thread, read by every filtering thread.
extern std::atomic<bool> UseFilter;

// A snapshot of the filter frames, taken on the main thread. Empty lists and a zero mask restrict nothing.
struct TFilterSettings {
    std::uint32_t FilterRatingMask = 0; // bit i: rating i chosen
    std::vector<int> FilterAlbums; // album ids, 0 standing for "no album"
    std::vector<int> FilterPeopleIndexes; // indexes into the people list
    QString FilterNameMask = QStringLiteral("**"); // "*" + the name box's text + "*"

    bool operator==(const TFilterSettings &) const = default;
};

// The filter rule over one snapshot. Folders always pass; a file must match the name mask (letter case
// aside) and, for each of rating, album and people where something is chosen, one of the chosen values.
// Immutable once built; safe to share between threads.
class TFileFilter {
public:
    explicit TFileFilter(TFilterSettings settings = {});

    bool Passes(const TImageFileInfo &record) const;
    const TFilterSettings &Settings() const { return m_settings; }

    // Removes the entries of failing records from `list`, walking from the last entry to the first; `stop` is
    // asked between entries and ends the walk early. Meant for a list that shares its records.
    void Apply(TImageFileList &list, const std::function<bool()> &stop = {}) const;

    // Makes `shown` (a list sharing its records) hold the entries of `source` in order; with useFilter, less the
    // failing records. `stop` as for Apply.
    void FilteredCopy(const TImageFileList &source, TImageFileList &shown, bool useFilter,
        const std::function<bool()> &stop = {}) const;

private:
    TFilterSettings m_settings;
    vimbrel::workers::FileMask m_mask;
};
