/*
 * Shows the results of the last search. ShowSearchResults stops any running worker, switches the
 * state to the search source, writes back and clears the previous list, and hands a worker the IDs
 * of the kept results to read their rows.
 */
#include "mainwindow/browse/SearchSource.h"

#include "mainwindow/browse/BrowsingState.h"
#include "search/SearchResultsRequest.h"

TSearchSource::TSearchSource(TBrowsingState &state, QObject *parent)
    : TBrowseSource(state, parent)
{
}

TSearchSource::~TSearchSource()
{
    Stop();
}

std::uint8_t TSearchSource::Kind() const
{
    return TBrowsingState::SourceSearch;
}

void TSearchSource::Stop()
{
    // The worker is stopped only while this source is the one shown.
    if (IsShown()) {
        m_state.StopWorker();
    }
}

void TSearchSource::Refresh()
{
    if (IsShown()) {
        ShowSearchResults();
    }
}

void TSearchSource::SetSearchResults(TImageFileList results)
{
    m_results = std::move(results);
    m_results.SetHashed(true);
}

void TSearchSource::ShowSearchResults()
{
    m_state.SetCommandIdle(false);
    emit SearchChanging();
    m_state.StopWorker();
    m_state.SetSourceKind(TBrowsingState::SourceSearch);
    // The records shown come from their rows, after the previous list's changes have been written there.
    m_state.ClearList(true);
    auto request = std::make_unique<TSearchResultsRequest>();
    request->FileIDs.reserve(static_cast<std::size_t>(m_results.Count()));
    for (const TImageFileList::Entry &entry : m_results) {
        // Records without a catalogue ID have no row to read and are left out.
        if (entry.Info && entry.Info->ID != 0) {
            request->FileIDs.push_back(entry.Info->ID);
        }
    }
    m_state.StartWorker(std::move(request));
    m_state.SetCommandIdle(true);
    emit SearchChanged();
}
