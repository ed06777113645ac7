#pragma once

#include "catalogue/ImageFileList.h"
#include "mainwindow/browse/BrowseSource.h"

// The search source: keeps what the last search found (SearchResults, kept until the next search, so the results
// can be shown again after browsing elsewhere) and shows it: the previous list is written back and the pictures'
// rows are read again on a worker, whose result reaches the views through the browsing state. Main thread.
class TSearchSource : public TBrowseSource {
    Q_OBJECT
public:
    explicit TSearchSource(TBrowsingState &state, QObject *parent = nullptr);
    ~TSearchSource() override;

    std::uint8_t Kind() const override;
    // Shows the results of the last search (none before the first).
    void Open() override { ShowSearchResults(); }
    void Stop() override;
    // Shows the results again; nothing when the source is not shown.
    void Refresh() override;
    // The window names the search source itself.
    QString Caption() const override { return {}; }
    TPaste Paste() const override { return TPaste::IntoFolder; }
    bool HasCustomOrder() const override { return false; }

    // The records of the last search, keyed by full path; owns them.
    TImageFileList &SearchResults() { return m_results; }
    // A search ended: its records replace the previous results (freed).
    void SetSearchResults(TImageFileList results);
    void ShowSearchResults();

signals:
    // The results are about to be shown: what follows a source start (sort context, paste commands) follows now.
    void SearchChanging();
    // The results' list is on its way; the caption follows.
    void SearchChanged();

private:
    TImageFileList m_results { TImageFileList::OwnsRecords, true };
};
