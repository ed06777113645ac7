#pragma once

#include "core/Language.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

// The deletion question of the album source, the search results and the ImageBoard: remove the pictures from
// there only, or delete them from disk, and whether to ask again. The caller sets rbDelOnly's text for its place,
// checks the answer given last, and reads the choice after OK. Main thread.
class TfrmConfirm : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmConfirm(QWidget *parent = nullptr);
    ~TfrmConfirm() override;

    void ApplyLanguage() override;

    QLabel *lblInfo1;
    QRadioButton *rbDelOnly;
    QRadioButton *rbDelDisk;
    QCheckBox *cbDontAsk;
    QPushButton *btnOK;
    QPushButton *btnCancel;
};
