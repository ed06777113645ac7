#pragma once

#include "catalogue/workers/ListWorker.h"

#include <cstdint>
#include <vector>

// Builds the list of the search source on its own thread: the rows of the pictures found, read again so that what
// changed since the search (a rating, a caption, a move) is shown and nothing older is written back; a picture
// whose row is gone is left out. Sorts, filters a copy and posts its result with kDatabaseRequestEvent.
class TSearchResultsRequest : public vimbrel::workers::ListWorker {
public:
    TSearchResultsRequest();
    ~TSearchResultsRequest() override;

    // Set on the main thread before Start: the FILES ids of the pictures, in the results' order.
    std::vector<std::int32_t> FileIDs;

protected:
    void Run() override;
};
