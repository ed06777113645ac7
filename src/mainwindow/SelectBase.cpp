/*
 * Builds the modal window that either copies a template into a new catalogue file or picks an
 * existing one, and drives the opening of the catalogue at start. btnOkClick looks at the page in
 * front, asks before replacing or creating a file, and leaves the choice in SelectedDatabase
 * before accepting. OpenCatalogueAtStart loops: fileProblem screens the file,
 * CheckAfterUncleanExit validates it when an unclean-exit marker exists, TdmDark opens it, and a
 * failure is put into plain words, shown, and answered by showing the window again. DatabaseInUse
 * links the loop and btnOkClick so the failing or open file is not overwritten.
 */
#include "mainwindow/SelectBase.h"

#include "catalogue/BaseUnit.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/CatalogueFile.h"
#include "mainwindow/FileNameEdit.h"
#include "platform/db/Maintenance.h"
#include "platform/skin/MessageBox.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Texts this window looks up, for the language file of English defaults.
const LangTextTable kTexts {
    { kLangCaptions, 2200, QStringLiteral("Select Database") },
    { kLangCaptions, 2201, QStringLiteral("Create new database") },
    { kLangCaptions, 2202, QStringLiteral("Filename of the new database:") },
    { kLangCaptions, 2203, QStringLiteral("Use existing database") },
    { kLangCaptions, 2204, QStringLiteral("Filename of the existing database:") },
    { kLangCaptions, 87, QStringLiteral("OK") },
    { kLangCaptions, 86, QStringLiteral("Cancel") },
    { kLangStrings, 601, QStringLiteral("File %s does not exists. Do you want create it?") },
    { kLangStrings, 2205, QStringLiteral("File %s already exists. Do you want to replace it?") },
    { kLangStrings, 2206, QStringLiteral("The database %s is in use and cannot be replaced.") },
    { kLangStrings, 2207, QStringLiteral("Cannot create the database %s.") },
    { kLangStrings, 2208, QStringLiteral("The catalogue %s does not exist.") },
    { kLangStrings, 2209, QStringLiteral("The catalogue %s cannot be read.") },
    { kLangStrings, 2210, QStringLiteral("The file %s is not a Vimbrel catalogue.") },
    { kLangStrings, 2211, QStringLiteral("The catalogue %s is incomplete: the file has been cut short.") },
    { kLangStrings, 2212, QStringLiteral("The catalogue %s is open in another program. Close it there first.") },
    { kLangStrings, 2213,
        QStringLiteral("The catalogue %s was made by a version of Firebird that this program cannot open.") },
    { kLangStrings, 2214, QStringLiteral("The catalogue %s cannot be opened.") },
    { kLangStrings, 2215, QStringLiteral("The file is left as it is. Choose another catalogue or create a new one.") },
    { kLangStrings, 2216,
        QStringLiteral("Vimbrel was not closed properly last time, and a check of the catalogue %s found damage:") },
    { kLangStrings, 2217,
        QStringLiteral("Repair it now? The catalogue is rebuilt into a new file, which takes its place only when it "
                       "is complete; the present file is kept beside it.") },
    { kLangStrings, 2218, QStringLiteral("The catalogue %s has been repaired. The damaged file is kept as:") },
    { kLangStrings, 2219, QStringLiteral("The catalogue %s could not be repaired and is left as it was:") },
};

// Name filter shared by both file boxes.
const QString kFilter = QStringLiteral("Database files (*.fdb)");

// Replaces every %s with the file name, e.g. "File %s already exists..." with "/data/a.fdb" gives
// "File /data/a.fdb already exists..."; a translation without %s just omits the name.
QString withName(QString text, const QString &name)
{
    return text.replace(QStringLiteral("%s"), name);
}

// The two file boxes differ only in object name and in whether the file must exist: the
// new-catalogue box takes names not yet on disk, the existing one requires a file. Names are
// capped at 255 characters and get the fdb suffix by default.
vimbrel::mainwindow::FileNameEdit *makeFileBox(QWidget *parent, const char *name, bool mustExist)
{
    auto *box = new vimbrel::mainwindow::FileNameEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setDefaultSuffix(QStringLiteral("fdb"));
    box->setNameFilter(kFilter);
    box->setMaxLength(255);
    box->setMustExist(mustExist);
    return box;
}

} // namespace

TfrmSelectBase::TfrmSelectBase(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmSelectBase"));
    setWindowTitle(QStringLiteral("Select Database"));
    setModal(true);

    pcNewDataBase = new QTabWidget(this);
    pcNewDataBase->setObjectName(QStringLiteral("pcNewDataBase"));
    pcNewDataBase->setDocumentMode(true);

    // Made without a parent; addTab below hands the page to the tab widget, which then owns it.
    tsCreateNew = new QWidget;
    tsCreateNew->setObjectName(QStringLiteral("tsCreateNew"));
    lblCreateNew = new QLabel(QStringLiteral("Filename of the new database:"), tsCreateNew);
    feCreateNew = makeFileBox(tsCreateNew, "feCreateNew", false);
    lblCreateNew->setBuddy(feCreateNew);
    auto *createLayout = new QVBoxLayout(tsCreateNew);
    createLayout->addWidget(lblCreateNew);
    createLayout->addWidget(feCreateNew);
    createLayout->addStretch(1);

    tsUseExisting = new QWidget;
    tsUseExisting->setObjectName(QStringLiteral("tsUseExisting"));
    lblUseExisting = new QLabel(QStringLiteral("Filename of the existing database:"), tsUseExisting);
    feUseExisting = makeFileBox(tsUseExisting, "feUseExisting", true);
    lblUseExisting->setBuddy(feUseExisting);
    lbHistory = new QListWidget(tsUseExisting);
    lbHistory->setObjectName(QStringLiteral("lbHistory"));
    auto *useLayout = new QVBoxLayout(tsUseExisting);
    useLayout->addWidget(lblUseExisting);
    useLayout->addWidget(feUseExisting);
    // Stretch 1 gives the history list all spare height of the page.
    useLayout->addWidget(lbHistory, 1);

    pcNewDataBase->addTab(tsCreateNew, QStringLiteral("Create new database"));
    pcNewDataBase->addTab(tsUseExisting, QStringLiteral("Use existing database"));
    // The window starts on the existing-database page; ProposeNewDatabase brings the other page
    // forward.
    pcNewDataBase->setCurrentIndex(1);

    auto *buttons = new QDialogButtonBox(this);
    btnOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // The buttons decide themselves whether the window closes.
    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectBase::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectBase::btnCancelClick);
    // A double-click only copies the entry into the file box; OK must still be pressed to choose
    // it.
    connect(lbHistory, &QListWidget::itemDoubleClicked, this, &TfrmSelectBase::lbHistoryDblClick);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pcNewDataBase, 1);
    layout->addWidget(buttons);
    resize(520, 340);
    // Registered so language changes reach ApplyLanguage; the destructor unregisters the window
    // again.
    RegisterLanguageWindow(QStringLiteral("TfrmSelectBase"), this);
}

TfrmSelectBase::~TfrmSelectBase()
{
    UnregisterLanguageWindow(this);
}

void TfrmSelectBase::ApplyLanguage()
{
    // Each text is looked up by its id, with the English text set in the constructor as the
    // fallback.
    setWindowTitle(GetLangText(0, QStringLiteral("2200"), QStringLiteral("Select Database")));
    pcNewDataBase->setTabText(0, GetLangText(0, QStringLiteral("2201"), QStringLiteral("Create new database")));
    lblCreateNew->setText(GetLangText(0, QStringLiteral("2202"), QStringLiteral("Filename of the new database:")));
    pcNewDataBase->setTabText(1, GetLangText(0, QStringLiteral("2203"), QStringLiteral("Use existing database")));
    lblUseExisting->setText(
        GetLangText(0, QStringLiteral("2204"), QStringLiteral("Filename of the existing database:")));
    btnOk->setText(GetLangText(0, QStringLiteral("87"), QStringLiteral("OK")));
    btnCancel->setText(GetLangText(0, QStringLiteral("86"), QStringLiteral("Cancel")));
}

QStringList TfrmSelectBase::HistoryItems() const
{
    // Read from the list widget itself, in display order, so entries added by btnOkClick are
    // included.
    QStringList items;
    for (int i = 0; i < lbHistory->count(); ++i) {
        items.append(lbHistory->item(i)->text());
    }
    return items;
}

void TfrmSelectBase::SetHistoryItems(const QStringList &items)
{
    // Replaces rather than adds: afterwards the list and the file box's own history both hold
    // exactly items.
    lbHistory->clear();
    lbHistory->addItems(items);
    feUseExisting->setHistory(items);
}

void TfrmSelectBase::ProposeNewDatabase(const QString &name)
{
    feCreateNew->setFileName(name);
    pcNewDataBase->setCurrentWidget(tsCreateNew);
    feCreateNew->setFocus();
}

bool TfrmSelectBase::CreateFromTemplate(const QString &name)
{
    // An empty TemplateFile falls back to Base.new in the program folder.
    const QString templ = TemplateFile.isEmpty() ? ProgramFolder + QStringLiteral("Base.new") : TemplateFile;
    const auto result = vimbrel::mainwindow::CopyCatalogueTemplate(templ, name);
    // The message puts the translated sentence first and the copier's error on the next line; the
    // caller gets only the boolean.
    if (!result.ok) {
        vimbrel::skin::showMessage(this, QMessageBox::Critical,
            withName(GetLangText(2, QStringLiteral("2207"), QStringLiteral("Cannot create the database %s.")), name)
                + QStringLiteral("\n") + result.error);
    }
    return result.ok;
}

void TfrmSelectBase::btnOkClick()
{
    using vimbrel::skin::showMessage;
    // Cleared first so every path that returns without accepting leaves no choice from an earlier
    // showing.
    SelectedDatabase.clear();
    if (pcNewDataBase->currentWidget() == tsCreateNew) {
        const QString typed = feCreateNew->fileName();
        if (typed.isEmpty()) {
            feCreateNew->setFocus();
            return;
        }
        // Made absolute so comparisons with DatabaseInUse and the history do not depend on how the
        // name was typed; "new.fdb" becomes the current folder plus new.fdb.
        const QString name = QFileInfo(typed).absoluteFilePath();
        if (QFileInfo::exists(name)) {
            // The open catalogue is refused before any question about replacing: compared as a
            // string first, then through SameFile for other spellings of the same path.
            if (!DatabaseInUse.isEmpty()
                && (name == DatabaseInUse || vimbrel::mainwindow::SameFile(name, DatabaseInUse))) {
                showMessage(this, QMessageBox::Warning,
                    withName(GetLangText(2, QStringLiteral("2206"),
                                 QStringLiteral("The database %s is in use and cannot be replaced.")),
                        name));
                return;
            }
            // No is the default, so pressing Enter does not replace the file.
            const auto answer = showMessage(this, QMessageBox::Question,
                withName(GetLangText(2, QStringLiteral("2205"),
                             QStringLiteral("File %s already exists. Do you want to replace it?")),
                    name),
                QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) {
                return;
            }
        }
        // SelectedDatabase is set and the window accepted only after the copy succeeded; on
        // failure the error has been shown and the window stays open.
        if (CreateFromTemplate(name)) {
            SelectedDatabase = name;
            accept();
        }
        return;
    }

    // The existing-database page: a typed name that is a file is taken as it is; otherwise the
    // user is offered to create it.
    const QString typed = feUseExisting->fileName();
    if (typed.isEmpty()) {
        feUseExisting->setFocus();
        return;
    }
    const QString name = QFileInfo(typed).absoluteFilePath();
    // isFile rejects folders as well as missing paths, so a folder name leads to the create
    // question below.
    if (QFileInfo(name).isFile()) {
        SelectedDatabase = name;
        // Added only when absent, so picking the same file twice leaves one entry; the file box's
        // history gets the same addition.
        if (!HistoryItems().contains(name)) {
            lbHistory->addItem(name);
            feUseExisting->addToHistory(name);
        }
        accept();
        return;
    }
    // Yes creates the file from the template, No closes the window as rejected, and Cancel leaves
    // the window open for another name.
    const auto answer = showMessage(this, QMessageBox::Question,
        withName(
            GetLangText(2, QStringLiteral("601"), QStringLiteral("File %s does not exists. Do you want create it?")),
            name),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) {
        if (CreateFromTemplate(name)) {
            SelectedDatabase = name;
            accept();
        }
    } else if (answer == QMessageBox::No) {
        reject();
    }
}

void TfrmSelectBase::btnCancelClick()
{
    reject();
}

void TfrmSelectBase::lbHistoryDblClick(QListWidgetItem *item)
{
    // Guards the slot against a null item.
    if (item) {
        feUseExisting->setFileName(item->text());
    }
}

namespace {

// Looks up a string text by numeric id with the English fallback and puts the file name in.
QString text(int id, const char *english, const QString &name)
{
    return withName(GetLangText(kLangStrings, QString::number(id), QString::fromUtf8(english)), name);
}

// What is wrong with a catalogue file before it is opened, in plain words; empty when nothing is.
QString fileProblem(const QString &file)
{
    using vimbrel::db::FileCheck;
    const FileCheck check = vimbrel::db::checkDatabaseFile(file);
    // NotADatabase, like any state not listed, leaves the switch and gets the not-a-catalogue text
    // below it.
    switch (check.state) {
    case FileCheck::Ok:
        return {};
    case FileCheck::Missing:
        return text(2208, "The catalogue %s does not exist.", file);
    case FileCheck::Unreadable:
        // The checker's detail goes on its own line under the sentence.
        return text(2209, "The catalogue %s cannot be read.", file) + QLatin1Char('\n') + check.detail;
    case FileCheck::NotADatabase:
        break;
    case FileCheck::CutShort:
        return text(2211, "The catalogue %s is incomplete: the file has been cut short.", file);
    }
    return text(2210, "The file %s is not a Vimbrel catalogue.", file);
}

QString openProblem(const QString &file, const vimbrel::db::Error &error)
{
    const QString engine = QString::fromUtf8(error.what());
    // Checked by type first; then phrases in the engine's message pick the lock, on-disk-structure
    // or not-valid texts, and anything else gets the generic text with the engine message
    // appended.
    if (dynamic_cast<const NotACatalogueError *>(&error)) {
        return text(2210, "The file %s is not a Vimbrel catalogue.", file);
    }
    if (engine.contains(QLatin1String("another program has this file open"))) {
        return text(2212, "The catalogue %s is open in another program. Close it there first.", file);
    }
    if (engine.contains(QLatin1String("unsupported on-disk structure"))) {
        return text(2213, "The catalogue %s was made by a version of Firebird that this program cannot open.", file);
    }
    if (engine.contains(QLatin1String("not a valid database"))) {
        return text(2210, "The file %s is not a Vimbrel catalogue.", file);
    }
    return text(2214, "The catalogue %s cannot be opened.", file) + QLatin1Char('\n') + engine;
}

// After an unclean exit: Firebird's validation, and on damage the offer of a rebuild. The outcome is told.
void CheckAfterUncleanExit(QWidget *parent, const QString &file, const QString &user, const QString &password)
{
    using vimbrel::skin::showMessage;
    vimbrel::db::ValidationResult found;
    try {
        // Validation that throws ends the check silently; the marker stays, so the next start
        // validates again.
        found = vimbrel::db::validateDatabase(file, user, password);
    } catch (const vimbrel::db::Error &) {
        return; // the file cannot be opened at all: opening it says why
    }
    if (!found.damaged) {
        // No damage found: the marker is removed so later starts skip validation.
        QFile::remove(TdmDark::UncleanExitMarker(file));
        return;
    }
    const QString question = text(2216,
                                 "Vimbrel was not closed properly last time, and a check of the catalogue %s found "
                                 "damage:",
                                 file)
        + QLatin1Char('\n') + found.summary + QStringLiteral("\n\n")
        + GetLangText(kLangStrings, QStringLiteral("2217"),
            QStringLiteral("Repair it now? The catalogue is rebuilt into a new file, which takes its place only when "
                           "it is complete; the present file is kept beside it."));
    // Yes is the default; answering No keeps the marker, so the question comes back at the next
    // start.
    if (showMessage(parent, QMessageBox::Warning, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
        != QMessageBox::Yes) {
        return;
    }
    // The wait cursor covers only the rebuild and is restored before any message box appears.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    const vimbrel::db::RebuildResult rebuilt = vimbrel::db::rebuildDatabase(file, user, password);
    QGuiApplication::restoreOverrideCursor();
    if (rebuilt.ok) {
        // The marker goes only after a successful rebuild; after a failed one it stays and the
        // check repeats next start.
        QFile::remove(TdmDark::UncleanExitMarker(file));
        showMessage(parent, QMessageBox::Information,
            text(2218, "The catalogue %s has been repaired. The damaged file is kept as:", file) + QLatin1Char('\n')
                + rebuilt.keptAs);
    } else {
        showMessage(parent, QMessageBox::Critical,
            text(2219, "The catalogue %s could not be repaired and is left as it was:", file) + QLatin1Char('\n')
                + rebuilt.error);
    }
}

} // namespace

std::unique_ptr<TdmDark> OpenCatalogueAtStart(
    TfrmSelectBase *selectBase, QString &databaseFile, const QString &user, const QString &password)
{
    // A working copy: databaseFile is written only when a file opens, so a null return leaves the
    // caller's name unchanged.
    QString file = databaseFile;
    for (;;) {
        QString problem = fileProblem(file);
        if (problem.isEmpty()) {
            // The unclean-exit check runs only for files that passed the screening and before the
            // engine opens them.
            if (QFileInfo::exists(TdmDark::UncleanExitMarker(file))) {
                CheckAfterUncleanExit(selectBase, file, user, password);
            }
            try {
                // Construction throws on failure; the catch turns the error into a message and the
                // loop carries on to the window.
                auto module = std::make_unique<TdmDark>(file, user, password);
                databaseFile = file;
                if (selectBase) {
                    // Tells the window which file is open so "Create new database" refuses to
                    // overwrite it.
                    selectBase->DatabaseInUse = file;
                }
                return module;
            } catch (const vimbrel::db::Error &error) {
                problem = openProblem(file, error);
            }
        }
        vimbrel::skin::showMessage(nullptr, QMessageBox::Critical,
            problem + QStringLiteral("\n\n")
                + GetLangText(kLangStrings, QStringLiteral("2215"),
                    QStringLiteral("The file is left as it is. Choose another catalogue or create a new one.")));
        // Without a selection window the first failure ends the attempt.
        if (!selectBase) {
            return nullptr;
        }
        // The file that failed is never the target of "Create new database".
        selectBase->DatabaseInUse = file;
        // Cleared so a choice from an earlier showing cannot be mistaken for a new one.
        selectBase->SelectedDatabase.clear();
        // Cancel or an empty choice gives up; otherwise the chosen file goes through every check
        // again, unclean-exit marker included.
        if (selectBase->exec() != QDialog::Accepted || selectBase->SelectedDatabase.isEmpty()) {
            return nullptr;
        }
        file = selectBase->SelectedDatabase;
    }
}
