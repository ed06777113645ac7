#pragma once

#include "core/Language.h"

#include <QDialog>

#include <cstdint>
#include <functional>

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The overwrite prompt: shows the existing destination and the file that would replace it and asks what to do.
// Closed with Accepted after a choice (Answer says which), Rejected by Cancel, Escape or the close box. Created
// once at start; shown modally by the copy window only. Main thread.
class TfrmMessage : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmMessage(QWidget *parent = nullptr);
    ~TfrmMessage() override;

    // The choice: kOverwriteRename, kOverwrite or kOverwriteSkip; meaningful after Accepted.
    std::uint8_t Answer = 0;

    void ApplyLanguage() override;

    // Tests answer the prompt here: while set, the answerer runs inside the prompt's modal loop once the prompt
    // is shown, and presses its buttons or closes it as a user would.
    void SetAnswerer(std::function<void(TfrmMessage &)> answerer) { m_answerer = std::move(answerer); }

    QGroupBox *gbFile1;
    QLineEdit *edFile1;
    QGroupBox *gbFile2;
    QLineEdit *edFile2;
    QCheckBox *cbNeverAsk;
    QPushButton *btnOverwrite;
    QPushButton *btnSkip;
    QPushButton *btnRename;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void Choose(std::uint8_t answer);

    std::function<void(TfrmMessage &)> m_answerer;
};
