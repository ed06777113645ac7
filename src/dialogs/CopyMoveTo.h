#pragma once

#include "core/Language.h"

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The destination window of copy and move: the user types or browses a folder, or clicks one used before, and
// chooses what happens to files that exist there. On Accepted the caller reads Folder() and
// SelectedOverwriteMode(). The folder history belongs to the main window's settings; this window adds to it and
// removes from it. Created once at start; main thread only.
class TfrmCopyMoveTo : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmCopyMoveTo(QStringList &folderHistory, QWidget *parent = nullptr);
    ~TfrmCopyMoveTo() override;

    void ApplyLanguage() override;

    // The chosen folder as typed (the caller adds the trailing "/").
    QString Folder() const;
    // The copy engine's overwrite mode for the choice of cbExistedFilesAction.
    std::uint8_t SelectedOverwriteMode() const;

    QLabel *lblInfo1;
    QLineEdit *deChoose;
    QToolButton *deChooseButton;
    QLabel *lblInfo2;
    QListWidget *lbHistory;
    QLabel *lblInfo3;
    QComboBox *cbExistedFilesAction;
    QPushButton *btnClear;
    QPushButton *btnDelSel;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    void lbHistoryClick();
    void btnClearClick();
    void btnDelSelClick();
    void btnOkClick();
    void btnHelpClick();

signals:
    // Help on this window was asked for (the Help button or F1); topic is the help page's address.
    void HelpRequested(const QString &topic);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void Browse();

    QStringList &m_history;
    // For each line of lbHistory, the index of its entry in the history.
    std::vector<qsizetype> m_lineEntries;
};
