#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QToolButton;
class TAlbumTree;
class TBrowsing;
class TFileInfoSummary;
class TImageFileInfo;
class TdlgCategories;

namespace vimbrel::controls {
class TStarView;
}

// The questions the album commands ask; tests answer them in place of the user.
class TAssignPrompts {
public:
    virtual ~TAssignPrompts() = default;
    // A new album's name; false when cancelled.
    virtual bool AskName(const QString &prompt, QString &name) = 0;
    // The album dialog with "No Albums" offered and path preselected; false when cancelled, else the chosen id.
    virtual bool ChooseAlbum(const QString &path, std::int32_t &albumId) = 0;
};

// The File Info boxes the commands answer; the window lays them out.
struct TAssignWidgets {
    QLineEdit *Caption = nullptr;
    vimbrel::controls::TStarView *Rating = nullptr;
    QComboBox *Album = nullptr;
    QToolButton *AddAlbum = nullptr;
};

// Gives the selected pictures of the shown list an album, a rating or a caption: from the File Info boxes, the
// rating commands and "Set Category...". Only the records change (marked changed, written back with the source);
// the grid and the detail list follow at once, the 3D view through CaptionsChanged. Folders are never changed.
// Main thread.
class TAssignCommands : public QObject {
    Q_OBJECT
public:
    // Everything given outlives this object; the summary tells which box changes are its own.
    TAssignCommands(TBrowsing &browsing, TAlbumTree &albums, const TFileInfoSummary &summary,
        const TAssignWidgets &widgets, QWidget *dialogParent);
    ~TAssignCommands() override;

    void SetPrompts(std::unique_ptr<TAssignPrompts> prompts);

    // Ratings 0 to 5 (Ctrl+0 to Ctrl+5), in the "Set Rating" menu.
    QAction *aClearRating;
    QAction *aSetOneStar;
    QAction *aSetTwoStars;
    QAction *aSetThreeStars;
    QAction *aSetFourStars;
    QAction *aSetFiveStars;
    QAction *aSetCategory;
    QMenu *ratingMenu;

    void ApplyLanguage();

    // Gives every selected picture the album; returns how many records changed.
    int AssignAlbum(std::int32_t albumId);
    // Gives every selected picture the rating (capped at 5); returns how many records changed.
    int SetRating(int rating);

    void edCaptionChange();
    void cbCategoryChange(int index);
    void btnAddCategoryClick();
    void aSetCategoryExecute();
    void svRatingStarsSelected(int starsSel);

signals:
    // Captions of records of the shown list changed (indexes into it): the 3D view's tiles follow.
    void CaptionsChanged(const QList<int> &indexes);
    // Ratings or albums of selected records changed: File Info shows them again.
    void SelectedRecordsChanged();
    void ErrorOccurred(const QString &message);

private:
    // Runs change on each selected picture (folders never); the records it changed (it returns true) are marked
    // changed and follow in the views. Their indexes in the shown list.
    QList<int> changeSelected(const std::function<bool(TImageFileInfo &)> &change);
    // SelectedRecordsChanged when any changed; their count.
    int announce(const QList<int> &changed);
    // After an album change of n records: in the album source, pictures given another album leave the view.
    void leaveAlbumShown(int changed, std::int32_t albumId);

    TBrowsing &m_browsing;
    TAlbumTree &m_albums;
    const TFileInfoSummary &m_summary;
    TAssignWidgets m_widgets;
    std::unique_ptr<TAssignPrompts> m_prompts;
};
