#pragma once

#include "catalogue/BaseFunc.h"
#include "catalogue/workers/ListWorker.h"

// Builds the list of a catalogue source that is not a disk folder (an album, a timeline node) on its own thread:
// runs a FILES statement, turns every row into a record, drops the rows of files that are gone, sorts, filters a
// copy and posts its result to the target with kDatabaseRequestEvent. A file whose folder is not there (an
// unmounted disk, a share that is away) keeps its row and is only left out of the list; only a file whose folder
// exists and which is gone loses its row. A failing statement is reported as an error.
class TThreadDatabaseRequest : public vimbrel::workers::ListWorker {
public:
    TThreadDatabaseRequest();
    ~TThreadDatabaseRequest() override;

    // Set on the main thread before Start: a "SELECT * FROM FILES" statement and its parameters. With an empty
    // text the worker ends at once and reports nothing.
    TFilesQuery SQLText;

protected:
    void Run() override;

private:
    // Takes the entries of files that are not on the disk out of the list; false when terminated.
    bool dropMissingFiles();
};
