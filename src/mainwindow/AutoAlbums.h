#pragma once

#include "core/Language.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The options for turning folders into albums: the root album's name and how the folders below are taken. Shown
// modally by the album tree, which fills it before and reads it after. Main thread.
class TfrmAutoAlbums : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmAutoAlbums(QWidget *parent = nullptr);
    ~TfrmAutoAlbums() override;

    void ApplyLanguage() override;

    QLabel *lblRootName;
    QLineEdit *edRootName;
    QCheckBox *cbSkipEmpty;
    QCheckBox *cbAddRecursively;
    QCheckBox *cbSimilarStruct;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
