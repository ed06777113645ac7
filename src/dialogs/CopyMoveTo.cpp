/*
 * Modal dialog that asks for a destination folder and an overwrite mode. Its history is the
 * caller's QStringList, held by reference and edited in place: cleared, entries removed, or the
 * chosen folder appended on OK. Each show lists only the history entries that are still folders,
 * and m_lineEntries maps each list row back to its index in the history. OK accepts only an
 * absolute, existing folder that the user may write into; afterwards the caller reads Folder() and
 * SelectedOverwriteMode(). Help emits HelpRequested with the copy and move topic.
 */
#include "dialogs/CopyMoveTo.h"

#include "dialogs/CopyThread.h"
#include "dialogs/HelpKey.h"
#include "core/HelpTopics.h"
#include "platform/skin/MessageBox.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <unistd.h>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 143, QStringLiteral("Destination:") },
    { kLangCaptions, 144, QStringLiteral("History:") },
    { kLangCaptions, 145, QStringLiteral("Overwrite options:") },
    { kLangCaptions, 146, QStringLiteral("Ask user") },
    { kLangCaptions, 147, QStringLiteral("Overwrite") },
    { kLangCaptions, 148, QStringLiteral("Skip") },
    { kLangCaptions, 149, QStringLiteral("Auto-rename") },
    { kLangCaptions, 69, QStringLiteral("Cancel") },
    { kLangCaptions, 150, QStringLiteral("Clear History") },
    { kLangCaptions, 151, QStringLiteral("Remove selected") },
    { kLangCaptions, 582, QStringLiteral("Help") },
    { kLangStrings, 21, QStringLiteral("Choose directory first!") },
    { kLangStrings, 2602, QStringLiteral("The folder %s cannot be written to.") },
};

// Built from the topic's data and size, so no terminating zero is needed.
const QString kHelpTopic = QString::fromLatin1(HelpTopics::kCopyMove.data(), HelpTopics::kCopyMove.size());

// The engine's modes in the order of the choices "Ask user", "Overwrite", "Skip", "Auto-rename".
constexpr std::array<std::uint8_t, 4> kModeOfChoice { kOverwriteAsk, kOverwrite, kOverwriteSkip, kOverwriteRename };

// The longest path the system takes.
constexpr int kMaxPathLength = 4095;

// With auto-default off, Enter reaches only btnOk, the one default button.
QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The history list is referenced, not copied, so it must outlive the dialog.
TfrmCopyMoveTo::TfrmCopyMoveTo(QStringList &folderHistory, QWidget *parent)
    : QDialog(parent)
    , m_history(folderHistory)
{
    setObjectName(QStringLiteral("frmCopyMoveTo"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    lblInfo1 = new QLabel(this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    deChoose = new QLineEdit(this);
    deChoose->setObjectName(QStringLiteral("deChoose"));
    deChoose->setMaxLength(kMaxPathLength);
    lblInfo1->setBuddy(deChoose);
    deChooseButton = new QToolButton(this);
    deChooseButton->setObjectName(QStringLiteral("deChooseButton"));
    deChooseButton->setText(QStringLiteral("..."));
    connect(deChooseButton, &QToolButton::clicked, this, &TfrmCopyMoveTo::Browse);

    lblInfo2 = new QLabel(this);
    lblInfo2->setObjectName(QStringLiteral("lblInfo2"));
    lbHistory = new QListWidget(this);
    lbHistory->setObjectName(QStringLiteral("lbHistory"));
    lblInfo2->setBuddy(lbHistory);
    connect(lbHistory, &QListWidget::itemClicked, this, &TfrmCopyMoveTo::lbHistoryClick);

    lblInfo3 = new QLabel(this);
    lblInfo3->setObjectName(QStringLiteral("lblInfo3"));
    cbExistedFilesAction = new QComboBox(this);
    cbExistedFilesAction->setObjectName(QStringLiteral("cbExistedFilesAction"));
    // The items are in kModeOfChoice order; ApplyLanguage replaces these English texts.
    cbExistedFilesAction->addItems({ QStringLiteral("Ask user"), QStringLiteral("Overwrite"), QStringLiteral("Skip"),
        QStringLiteral("Auto-rename") });
    lblInfo3->setBuddy(cbExistedFilesAction);

    btnClear = button(this, "btnClear", QStringLiteral("Clear History"));
    btnDelSel = button(this, "btnDelSel", QStringLiteral("Remove selected"));
    btnOk = button(this, "btnOk", QString());
    btnOk->setDefault(true);
    btnCancel = button(this, "btnCancel", QStringLiteral("Cancel"));
    btnHelp = button(this, "btnHelp", QStringLiteral("Help"));
    connect(btnClear, &QPushButton::clicked, this, &TfrmCopyMoveTo::btnClearClick);
    connect(btnDelSel, &QPushButton::clicked, this, &TfrmCopyMoveTo::btnDelSelClick);
    connect(btnOk, &QPushButton::clicked, this, &TfrmCopyMoveTo::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmCopyMoveTo::btnHelpClick);

    auto *destination = new QHBoxLayout;
    destination->setSpacing(2);
    destination->addWidget(deChoose, 1);
    destination->addWidget(deChooseButton);
    auto *historyButtons = new QHBoxLayout;
    historyButtons->addWidget(lblInfo3);
    historyButtons->addWidget(cbExistedFilesAction);
    historyButtons->addStretch(1);
    historyButtons->addWidget(btnClear);
    historyButtons->addWidget(btnDelSel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblInfo1);
    layout->addLayout(destination);
    layout->addWidget(lblInfo2);
    layout->addWidget(lbHistory, 1);
    layout->addLayout(historyButtons);
    layout->addLayout(buttons);
    setFixedSize(554, 330);
    new THelpKey(this, btnHelp);

    ApplyLanguage();
    RegisterLanguageWindow(QStringLiteral("TfrmCopyMoveTo"), this);
}

TfrmCopyMoveTo::~TfrmCopyMoveTo()
{
    UnregisterLanguageWindow(this);
}

void TfrmCopyMoveTo::ApplyLanguage()
{
    lblInfo1->setText(GetLangText(kLangCaptions, 143, QStringLiteral("Destination:")));
    lblInfo2->setText(GetLangText(kLangCaptions, 144, QStringLiteral("History:")));
    lblInfo3->setText(GetLangText(kLangCaptions, 145, QStringLiteral("Overwrite options:")));
    cbExistedFilesAction->setItemText(0, GetLangText(kLangCaptions, 146, QStringLiteral("Ask user")));
    cbExistedFilesAction->setItemText(1, GetLangText(kLangCaptions, 147, QStringLiteral("Overwrite")));
    cbExistedFilesAction->setItemText(2, GetLangText(kLangCaptions, 148, QStringLiteral("Skip")));
    cbExistedFilesAction->setItemText(3, GetLangText(kLangCaptions, 149, QStringLiteral("Auto-rename")));
    // Every language change also resets the overwrite choice to "Ask user".
    cbExistedFilesAction->setCurrentIndex(0);
    btnCancel->setText(GetLangText(kLangCaptions, 69, QStringLiteral("Cancel")));
    btnClear->setText(GetLangText(kLangCaptions, 150, QStringLiteral("Clear History")));
    btnDelSel->setText(GetLangText(kLangCaptions, 151, QStringLiteral("Remove selected")));
    btnHelp->setText(GetLangText(kLangCaptions, 582, QStringLiteral("Help")));
}

QString TfrmCopyMoveTo::Folder() const
{
    return deChoose->text();
}

std::uint8_t TfrmCopyMoveTo::SelectedOverwriteMode() const
{
    const int index = cbExistedFilesAction->currentIndex();
    // currentIndex is -1 when nothing is chosen, which maps to kOverwriteAsk.
    return index >= 0 && index < static_cast<int>(kModeOfChoice.size()) ? kModeOfChoice[static_cast<size_t>(index)]
                                                                        : kOverwriteAsk;
}

void TfrmCopyMoveTo::showEvent(QShowEvent *event)
{
    // The list is rebuilt before the base class shows the window, so each show reflects the
    // history and the disk as they are now.
    FormShow();
    QDialog::showEvent(event);
}

void TfrmCopyMoveTo::FormShow()
{
    lbHistory->clear();
    m_lineEntries.clear();
    for (qsizetype i = 0; i < m_history.size(); ++i) {
        // Entries that are no longer folders are hidden but stay in the history.
        if (QFileInfo(m_history[i]).isDir()) {
            lbHistory->addItem(m_history[i]);
            m_lineEntries.push_back(i);
        }
    }
}

void TfrmCopyMoveTo::lbHistoryClick()
{
    // A ctrl-click can leave the current item deselected; only a selected item fills the
    // destination.
    if (QListWidgetItem *item = lbHistory->currentItem(); item && item->isSelected()) {
        deChoose->setText(item->text());
    }
}

void TfrmCopyMoveTo::btnClearClick()
{
    lbHistory->clear();
    m_lineEntries.clear();
    // This also empties the caller's list, including the entries hidden because they no longer
    // exist.
    m_history.clear();
}

void TfrmCopyMoveTo::btnDelSelClick()
{
    const int line = lbHistory->currentRow();
    if (line < 0 || !lbHistory->item(line)->isSelected()) {
        return;
    }
    // With history [A, B, C] and B missing, rows map to 0 and 2. Removing row 0 erases A, and row
    // 1 is then shifted to history index 1.
    const qsizetype entry = m_lineEntries[static_cast<size_t>(line)];
    m_history.removeAt(entry);
    m_lineEntries.erase(m_lineEntries.begin() + line);
    for (qsizetype &later : m_lineEntries) {
        if (later > entry) {
            --later;
        }
    }
    // takeItem hands the item over, so it is deleted here.
    delete lbHistory->takeItem(line);
}

void TfrmCopyMoveTo::btnOkClick()
{
    using vimbrel::skin::showMessage;
    const QString folder = deChoose->text();
    // A relative name would depend on the program's current folder, which the user never sees.
    if (folder.isEmpty() || QDir::isRelativePath(folder) || !QFileInfo(folder).isDir()) {
        showMessage(
            this, QMessageBox::Warning, GetLangText(kLangStrings, 21, QStringLiteral("Choose directory first!")));
        return;
    }
    // access checks the real user's rights. Both write and search permission are needed to create
    // entries inside the folder.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0) {
        QString text = GetLangText(kLangStrings, 2602, QStringLiteral("The folder %s cannot be written to."));
        showMessage(this, QMessageBox::Warning, text.replace(QStringLiteral("%s"), folder));
        return;
    }
    // The comparison is exact, so "/tmp" and "/tmp/" are kept as two entries.
    if (!m_history.contains(folder)) {
        m_history.append(folder);
    }
    accept();
}

void TfrmCopyMoveTo::btnHelpClick()
{
    emit HelpRequested(kHelpTopic);
}

void TfrmCopyMoveTo::Browse()
{
    // The file dialog opens at the typed folder if it exists, otherwise at the home folder. A
    // cancelled dialog returns an empty string and leaves the text unchanged.
    const QString start = QFileInfo(deChoose->text()).isDir() ? deChoose->text() : QDir::homePath();
    const QString folder = QFileDialog::getExistingDirectory(this, lblInfo1->text(), start);
    if (!folder.isEmpty()) {
        deChoose->setText(folder);
    }
}
