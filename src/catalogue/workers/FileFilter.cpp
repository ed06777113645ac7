/*
 * Decides which records of an image list pass the filter settings. Passes lets folders through and
 * applies the rating, name mask, album and people tests in turn. Apply deletes the records that
 * fail, and FilteredCopy rebuilds shown from source before filtering it. Both take an optional
 * stop callback that can end filtering early.
 */
#include "catalogue/workers/FileFilter.h"

#include "catalogue/ImageFileList.h"

#include <algorithm>

std::atomic<bool> UseFilter { false };

TFileFilter::TFileFilter(TFilterSettings settings)
    : m_settings(std::move(settings))
    , m_mask(m_settings.FilterNameMask)
{
}

bool TFileFilter::Passes(const TImageFileInfo &record) const
{
    if (record.IsFolder) {
        return true;
    }
    // A zero rating mask turns the test off; otherwise the record needs a rating bit in common,
    // e.g. mask 0b0110 passes a record with 0b0100.
    if (m_settings.FilterRatingMask != 0 && (m_settings.FilterRatingMask & record.RatingMask) == 0) {
        return false;
    }
    if (!m_mask.Matches(record.FileName)) {
        return false;
    }
    const auto &albums = m_settings.FilterAlbums;
    if (!albums.empty() && std::find(albums.begin(), albums.end(), record.CategoryID) == albums.end()) {
        return false;
    }
    const auto &people = m_settings.FilterPeopleIndexes;
    if (!people.empty()) {
        const bool tagged = std::any_of(record.People.begin(), record.People.end(),
            [&](const auto &tag) { return std::find(people.begin(), people.end(), tag.PeopleIndex) != people.end(); });
        if (!tagged) {
            return false;
        }
    }
    return true;
}

void TFileFilter::Apply(TImageFileList &list, const std::function<bool()> &stop) const
{
    // Walking backward keeps the indexes of entries not yet visited valid after Delete; a stop
    // leaves the list partly filtered.
    for (int i = list.Count() - 1; i >= 0; --i) {
        if (stop && stop()) {
            return;
        }
        if (!Passes(*list.Objects(i))) {
            list.Delete(i);
        }
    }
}

void TFileFilter::FilteredCopy(
    const TImageFileList &source, TImageFileList &shown, bool useFilter, const std::function<bool()> &stop) const
{
    shown.Clear();
    shown.Reserve(source.Count());
    for (const auto &entry : source) {
        shown.Add(entry.Path, entry.Info);
    }
    if (useFilter) {
        Apply(shown, stop);
    }
}
