#pragma once

#include "catalogue/BaseFunc.h"
#include "mainwindow/browse/BrowseSource.h"

// A source whose list is a set of catalogue rows (an album, a timeline node): the previous list is written back,
// the views show that a list is coming, and a database request reads the rows on its own thread; its result
// reaches the views through the browsing state, which shows the first file current. Main thread.
class TDbRequestSource : public TBrowseSource {
    Q_OBJECT
public:
    using TBrowseSource::TBrowseSource;

    // Makes the rows of the statement the current list: empties the lists (writing changed records back), stops
    // the running folder reader or request, whose result then never arrives, and starts a request.
    void StartDbRequest(const TFilesQuery &query);
    // Stops the running request while this source is shown; what is shown stays.
    void StopDbRequest();
    void Stop() override { StopDbRequest(); }

signals:
    // A catalogue statement of the source failed; for the user.
    void ErrorOccurred(const QString &message);
};
