#pragma once

#include "mainwindow/filters/SearchFrames.h"

#include <memory>

class TdlgCategories;

// The dialogs of the search frames as the user meets them: the folder chooser, the album dialog (without "No
// Albums") and the frames' own dialogs, modal to the main window.
class TSearchChoices : public TSearchFrameChoices {
public:
    explicit TSearchChoices(QWidget *parent);
    ~TSearchChoices() override;
    QString ChooseFolder(const QString &start) override;
    bool ChooseAlbum(QString &path, int &albumId) override;
    bool Run(QDialog &dialog) override;

private:
    QWidget *m_parent;
    std::unique_ptr<TdlgCategories> m_albums;
};
