#pragma once

#include "catalogue/ImageFileList.h"
#include "core/Language.h"
#include "search/SearchThread.h"

#include <QDialog>

#include <memory>
#include <mutex>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

// The search window: a small borderless modal window that runs one search while it is shown, tells the folder or
// album at hand and the number found, and closes itself when the search has ended. Cancel asks the search to
// stop; the window closes once it has. Created once at start; main thread only.
class TfrmProcessSearch : public QDialog, public ILanguageWindow, private ISearchHost {
    Q_OBJECT
public:
    // cacheLock: the thumbnail work's lock, held while the search reads a picture's size; may be null.
    explicit TfrmProcessSearch(QWidget *parent = nullptr, std::recursive_mutex *cacheLock = nullptr);
    ~TfrmProcessSearch() override;

    // Runs the search modally: mrOk when it ended, mrCancel when cancelled, mrAbort when the catalogue failed
    // (the error has been shown). What was found is in SearchResults in every case.
    int Execute(const TSearchRequest &request);
    // What the last search found, keyed by full path; the caller may take the records.
    TImageFileList &SearchResults() { return m_results; }
    bool Cancelled() const { return m_cancelled; }

    void ApplyLanguage() override;

    QLabel *lblInfo1;
    QLabel *lblCrrDir;
    QLabel *lblInfo2;
    QProgressBar *pbProcess;
    QPushButton *btnCancel;
    QTimer *BeginSearch;

    void btnCancelClick();

signals:
    // The labels show a new place or count.
    void ProgressShown(const QString &place, int found);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void BeginSearchTimer();
    void SearchProgress(const TSearchProgress &progress) override;
    void SearchEnded() override;
    void showFound(int found);

    std::recursive_mutex *m_cacheLock;
    TSearchRequest m_request;
    std::unique_ptr<TSearchThread> m_worker;
    TImageFileList m_results { TImageFileList::OwnsRecords, true };
    bool m_cancelled = false;
    QString m_currentDirectoryText;
    QString m_currentAlbumText;
    QString m_imagesFoundText;
    QString m_allDatabaseText;
};
