#pragma once

#include "mainwindow/filters/SearchFrames.h"

#include <QObject>

struct TSearchRequest;
class QPushButton;
class TBrowsingState;
class TSearchSource;
class TfrmProcessSearch;

// The Search page: the five search frames in their frame bar and the "Clear", "Last results" and "Search"
// buttons. A search takes what the frames hold, runs in the search window and becomes the search source's
// results. Main thread.
class TSearchPanel : public QObject {
    Q_OBJECT
public:
    // Builds the page's frames into `host` (which keeps its layout); `choices` answers the frames' dialogs.
    TSearchPanel(QWidget *host, TBrowsingState &state, TSearchSource &source, TSearchFrameChoices &choices,
        QObject *parent = nullptr);

    // The window that runs searches (made at start by the program's entry point).
    void SetSearchWindow(TfrmProcessSearch *window) { m_window = window; }
    // What the frames hold, as a search started on `today` takes it; false when no folder, album or person is
    // given (nothing to search).
    bool BuildRequest(TSearchRequest &request, const QDate &today) const;
    // The listed folders in order, letter case counting; with subfolders searched, a listed subfolder of another
    // listed folder is dropped (it is searched through it).
    static QStringList SearchFolders(QStringList folders, bool subfolders);

    void btnSearchClick();
    void btnShowResultsClick();
    void btnClearClick();

    vimbrel::controls::TFrameBar *FrameBar() const { return m_bar; }
    TfrSearchFiles *frSearchFiles;
    TfrSearchCatalogs *frSearchCatalogs;
    TfrSearchCategories *frSearchCategories;
    TfrSearchPeople *frSearchPeople;
    TfrSearchProps *frSearchProps;
    QPushButton *btnClear;
    QPushButton *btnShowResults;
    QPushButton *btnSearch;

signals:
    // A message for the user (changed records that could not be written before a search).
    void ErrorOccurred(const QString &message);

private:
    TBrowsingState &m_state;
    TSearchSource &m_source;
    TfrmProcessSearch *m_window = nullptr;
    vimbrel::controls::TFrameBar *m_bar;
};
