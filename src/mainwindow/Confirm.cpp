/*
 * Builds the modal deletion question: a label, two choices indented below it, a "Don't ask me
 * again" box, and OK and Cancel. The "remove only" choice starts checked and its text is left to
 * the caller. ApplyLanguage sets the other texts and runs again on each language change through
 * the registration.
 */
#include "mainwindow/Confirm.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The window is made when a question is asked; its texts are known before.
const LangTextTable kTexts {
    { kLangCaptions, 595, QStringLiteral("Deleting") },
    { kLangCaptions, 596, QStringLiteral("What you would like to do?") },
    { kLangCaptions, 597, QStringLiteral("Don't ask me again") },
    { kLangCaptions, 598, QStringLiteral("Remove selected files(s) from disk") },
};

} // namespace

TfrmConfirm::TfrmConfirm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmConfirm"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    lblInfo1 = new QLabel(this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    rbDelOnly = new QRadioButton(this);
    rbDelOnly->setObjectName(QStringLiteral("rbDelOnly"));
    // Checked at start, so if the caller checks nothing the choice that keeps files on disk is the
    // one taken.
    rbDelOnly->setChecked(true);
    rbDelDisk = new QRadioButton(this);
    rbDelDisk->setObjectName(QStringLiteral("rbDelDisk"));
    cbDontAsk = new QCheckBox(this);
    cbDontAsk->setObjectName(QStringLiteral("cbDontAsk"));
    layout->addWidget(lblInfo1);
    auto *choices = new QVBoxLayout;
    // The left margin indents the two choices under the label.
    choices->setContentsMargins(12, 0, 0, 0);
    choices->addWidget(rbDelOnly);
    choices->addWidget(rbDelDisk);
    layout->addLayout(choices);
    layout->addSpacing(4);
    layout->addWidget(cbDontAsk);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // OK is the default button, so Enter accepts the checked choice.
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // Accept and reject only close the dialog; the caller reads the radio buttons and the check
    // box afterwards.
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Registered before the first ApplyLanguage; the destructor unregisters, so no language switch
    // reaches a destroyed window.
    RegisterLanguageWindow(QStringLiteral("TfrmConfirm"), this);
    ApplyLanguage();
}

TfrmConfirm::~TfrmConfirm()
{
    UnregisterLanguageWindow(this);
}

void TfrmConfirm::ApplyLanguage()
{
    setWindowTitle(GetLangText(kLangCaptions, 595, QStringLiteral("Deleting")));
    lblInfo1->setText(GetLangText(kLangCaptions, 596, QStringLiteral("What you would like to do?")));
    rbDelDisk->setText(GetLangText(kLangCaptions, 598, QStringLiteral("Remove selected files(s) from disk")));
    cbDontAsk->setText(GetLangText(kLangCaptions, 597, QStringLiteral("Don't ask me again")));
    btnOK->setText(GetLangText(kLangCaptions, 87, QStringLiteral("OK")));
    btnCancel->setText(GetLangText(kLangCaptions, 86, QStringLiteral("Cancel")));
}
