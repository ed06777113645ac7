/*
 * Loads the found pictures' rows by FILES id on the worker thread and sets each file type from its
 * path. It then sorts, filters and reports unless stopped.
 */
#include "search/SearchResultsRequest.h"

#include "catalogue/SearchFunc.h"
#include "core/FileTypes.h"

TSearchResultsRequest::TSearchResultsRequest()
    : ListWorker(vimbrel::workers::kDatabaseRequestEvent)
{
}

TSearchResultsRequest::~TSearchResultsRequest()
{
    Stop();
}

void TSearchResultsRequest::Run()
{
    TImageFileList &files = ResultFiles();
    LoadFileRecordsByID(FileIDs, files, [this] { return Terminated(); });
    if (Terminated()) {
        return;
    }
    for (int i = 0; i < files.Count(); ++i) {
        files.Objects(i)->FileTypeIndex = GetFileTypeIndex(files.Strings(i));
    }
    // A failed sort or filter posts nothing.
    if (!SortResults() || !FilterResults()) {
        return;
    }
    Report();
}
