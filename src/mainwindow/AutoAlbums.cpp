/*
 * Builds the modal options dialog for turning folders into albums and keeps its controls
 * consistent: OK stays disabled while the root album name is empty, and the structure option can
 * be used only while recursive adding is checked. Its texts come from the language tables and are
 * set again on each language change through the window's registration.
 */
#include "mainwindow/AutoAlbums.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAutoAlbums::TfrmAutoAlbums(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAutoAlbums"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    lblRootName = new QLabel(this);
    edRootName = new QLineEdit(this);
    edRootName->setObjectName(QStringLiteral("edRootName"));
    // Makes a named check box, adds it to the vertical layout below the name field and returns it,
    // so the three options stack in the order they are made.
    const auto box = [this, layout](const char *name) {
        auto *check = new QCheckBox(this);
        check->setObjectName(QLatin1String(name));
        layout->addWidget(check);
        return check;
    };
    layout->addWidget(lblRootName);
    layout->addWidget(edRootName);
    cbSkipEmpty = box("cbSkipEmpty");
    cbAddRecursively = box("cbAddRecursively");
    cbSimilarStruct = box("cbSimilarStruct");
    // Starts disabled because the recursive box starts unchecked; the toggled connection only
    // reacts to later changes, so a caller that checks the recursive box before showing the dialog
    // enables it.
    cbSimilarStruct->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    // The name field starts empty, so nothing can be added until a root name is typed.
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(
        edRootName, &QLineEdit::textChanged, this, [this](const QString &text) { btnOK->setEnabled(!text.isEmpty()); });
    connect(cbAddRecursively, &QCheckBox::toggled, cbSimilarStruct, &QWidget::setEnabled);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Registered before the first ApplyLanguage so later language switches reach the dialog; the
    // destructor unregisters it.
    RegisterLanguageWindow(QStringLiteral("TfrmAutoAlbums"), this);
    ApplyLanguage();
}

TfrmAutoAlbums::~TfrmAutoAlbums()
{
    UnregisterLanguageWindow(this);
}

void TfrmAutoAlbums::ApplyLanguage()
{
    setWindowTitle(GetLangText(kLangCaptions, 3400, QStringLiteral("Add folder(s)")));
    lblRootName->setText(GetLangText(kLangCaptions, 3401, QStringLiteral("Root's album name:")));
    cbSkipEmpty->setText(GetLangText(kLangCaptions, 3402, QStringLiteral("Skip folders without photos")));
    cbAddRecursively->setText(GetLangText(kLangCaptions, 3403, QStringLiteral("Add all subfolders recursively")));
    cbSimilarStruct->setText(
        GetLangText(kLangCaptions, 3404, QStringLiteral("Create albums structure same as folders structure")));
    btnOK->setText(GetLangText(kLangCaptions, 3405, QStringLiteral("Add")));
    btnCancel->setText(GetLangText(kLangCaptions, 86, QStringLiteral("Cancel")));
}
