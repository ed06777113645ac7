/*
 * Asks whether a file should be overwritten, showing the existing path and the incoming one in
 * read-only boxes. Each of the three choice buttons stores its answer in Answer through Choose and
 * accepts the dialog, while Cancel rejects it and leaves Answer as it was; after an accepted exec
 * the caller reads Answer and the Don't ask again box. When m_answerer is set, it is called with
 * the dialog each time the dialog is shown, so the question can be answered without anyone
 * clicking.
 */
#include "dialogs/MyMessageForm.h"

#include "dialogs/CopyThread.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 130, QStringLiteral("Overwrite:") },
    { kLangCaptions, 131, QStringLiteral("With file:") },
    { kLangCaptions, 132, QStringLiteral("Don't ask again") },
    { kLangCaptions, 133, QStringLiteral("Overwrite") },
    { kLangCaptions, 134, QStringLiteral("Skip") },
    { kLangCaptions, 135, QStringLiteral("Automatic Rename") },
    { kLangCaptions, 136, QStringLiteral("Cancel") },
};

// Each path box fills its group box through a layout of its own; read-only, so the text can be
// selected but not changed.
QLineEdit *pathBox(QGroupBox *group, const char *name)
{
    auto *edit = new QLineEdit(group);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setReadOnly(true);
    auto *layout = new QVBoxLayout(group);
    layout->addWidget(edit);
    return edit;
}

// No button turns default on focus, so Enter always means Overwrite, the one default button.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmMessage::TfrmMessage(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmMessage"));
    setWindowTitle(QStringLiteral("Vimbrel"));
    setModal(true);

    gbFile1 = new QGroupBox(QStringLiteral("Overwrite:"), this);
    gbFile1->setObjectName(QStringLiteral("gbFile1"));
    edFile1 = pathBox(gbFile1, "edFile1");
    gbFile2 = new QGroupBox(QStringLiteral("With file:"), this);
    gbFile2->setObjectName(QStringLiteral("gbFile2"));
    edFile2 = pathBox(gbFile2, "edFile2");
    cbNeverAsk = new QCheckBox(QStringLiteral("Don't ask again"), this);
    cbNeverAsk->setObjectName(QStringLiteral("cbNeverAsk"));

    btnOverwrite = button(this, "btnOverwrite", QStringLiteral("Overwrite"));
    btnOverwrite->setDefault(true);
    btnSkip = button(this, "btnSkip", QStringLiteral("Skip"));
    btnRename = button(this, "btnRename", QStringLiteral("Automatic Rename"));
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"));
    connect(btnOverwrite, &QPushButton::clicked, this, [this] { Choose(kOverwrite); });
    connect(btnSkip, &QPushButton::clicked, this, [this] { Choose(kOverwriteSkip); });
    connect(btnRename, &QPushButton::clicked, this, [this] { Choose(kOverwriteRename); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *choices = new QHBoxLayout;
    choices->addWidget(cbNeverAsk, 1);
    choices->addWidget(btnOverwrite);
    choices->addWidget(btnSkip);
    choices->addWidget(btnRename);
    auto *cancelRow = new QHBoxLayout;
    cancelRow->addStretch(1);
    cancelRow->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbFile1);
    layout->addWidget(gbFile2);
    layout->addStretch(1);
    layout->addLayout(choices);
    layout->addLayout(cancelRow);
    setFixedSize(517, 230);
    RegisterLanguageWindow(QStringLiteral("TfrmMessage"), this);
}

TfrmMessage::~TfrmMessage()
{
    UnregisterLanguageWindow(this);
}

void TfrmMessage::ApplyLanguage()
{
    gbFile1->setTitle(GetLangText(kLangCaptions, 130, QStringLiteral("Overwrite:")));
    gbFile2->setTitle(GetLangText(kLangCaptions, 131, QStringLiteral("With file:")));
    cbNeverAsk->setText(GetLangText(kLangCaptions, 132, QStringLiteral("Don't ask again")));
    btnOverwrite->setText(GetLangText(kLangCaptions, 133, QStringLiteral("Overwrite")));
    btnSkip->setText(GetLangText(kLangCaptions, 134, QStringLiteral("Skip")));
    btnRename->setText(GetLangText(kLangCaptions, 135, QStringLiteral("Automatic Rename")));
    btnCancel->setText(GetLangText(kLangCaptions, 136, QStringLiteral("Cancel")));
}

void TfrmMessage::showEvent(QShowEvent *event)
{
    // Unchecked on every show, so a tick from an earlier question never carries over.
    cbNeverAsk->setChecked(false);
    QDialog::showEvent(event);
    if (m_answerer) {
        // Queued, the call runs from the event loop that exec enters after showing, so the
        // answerer can accept or reject as a click would; the visibility check skips it if the
        // dialog has already closed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible()) {
                    m_answerer(*this);
                }
            },
            Qt::QueuedConnection);
    }
}

void TfrmMessage::Choose(std::uint8_t answer)
{
    // Stored before accept, so it is in place when exec returns Accepted.
    Answer = answer;
    accept();
}
