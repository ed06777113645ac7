#pragma once

#include "catalogue/ImageFileList.h"
#include "catalogue/workers/ListWorker.h"

#include <QObject>
#include <QString>

#include <vector>

// Stands in for the main window: takes a list worker's result of one report type as the browsing state does, or
// notes its error.
class ListReceiver : public QObject {
public:
    explicit ListReceiver(QEvent::Type reportType)
        : m_reportType(reportType)
    {
    }

    bool event(QEvent *event) override
    {
        if (event->type() != m_reportType) {
            return QObject::event(event);
        }
        auto &result = static_cast<vimbrel::workers::TListReportEvent *>(event)->Result;
        ++reports;
        notice = result->Notice;
        if (result->Failed()) {
            errors.push_back(result->ErrorText);
        } else {
            shown = std::move(result->Filtered);
            source = std::move(result->Files);
        }
        return true;
    }

    int reports = 0;
    QString notice; // what the user is told of the last list
    std::vector<QString> errors;
    TImageFileList source;
    TImageFileList shown { TImageFileList::SharesRecords };

private:
    QEvent::Type m_reportType;
};
