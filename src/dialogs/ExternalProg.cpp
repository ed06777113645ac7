/*
 * Shows the configured external editors as rows of name, location and parameters, and edits single
 * rows through one reused TfrmEditExternal child window. EditProgs loads the given lines with
 * SetEditors, runs the window modally and, only on OK, reads the rows back with Editors in their
 * list order; Cancel leaves the caller's list untouched. Add asks for a program file and lets the
 * edit window prepare and confirm it before a row is appended. Edit and a double click load a row
 * into the edit window and write it back on OK. The Help button and F1 both end in the
 * HelpRequested signal.
 */
#include "dialogs/ExternalProg.h"

#include "dialogs/EditExternal.h"
#include "dialogs/HelpKey.h"
#include "core/HelpTopics.h"

#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 221, QStringLiteral("Image editors configuration") },
    { kLangCaptions, 222, QStringLiteral("Image editors") },
    { kLangCaptions, 223, QStringLiteral("Image Editor Name") },
    { kLangCaptions, 224, QStringLiteral("Location") },
    { kLangCaptions, 225, QStringLiteral("Parameters") },
    { kLangCaptions, 226, QStringLiteral("Add...") },
    { kLangCaptions, 227, QStringLiteral("Edit...") },
    { kLangCaptions, 228, QStringLiteral("Delete") },
    { kLangCaptions, 229, QStringLiteral("Clear") },
    { kLangCaptions, 87, QStringLiteral("OK") },
    { kLangCaptions, 69, QStringLiteral("Cancel") },
    { kLangCaptions, 582, QStringLiteral("Help") },
};

// Built from the topic's data pointer and size, so the text needs no terminating zero.
const QString kHelpTopic = QString::fromLatin1(HelpTopics::kImageEditors.data(), HelpTopics::kImageEditors.size());

// Creates a button that never turns default when it gets the focus, so Enter keeps going to OK,
// the one button made default.
QPushButton *button(QWidget *parent, const char *name)
{
    auto *b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

TfrmExternalProg::TfrmExternalProg(QWidget *parent)
    : QDialog(parent)
    , m_edit(new TfrmEditExternal(this))
{
    setObjectName(QStringLiteral("frmExternalProg"));
    setModal(true);

    lblEditors = new QLabel(this);
    lvEditors = new QTreeWidget(this);
    lvEditors->setObjectName(QStringLiteral("lvEditors"));
    lvEditors->setColumnCount(3);
    lvEditors->setRootIsDecorated(false);
    // Several rows can be selected at once, and Delete removes them together.
    lvEditors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Names are changed in the edit window only.
    lvEditors->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Widths of the name and location columns; the parameters column keeps the header's own
    // sizing.
    lvEditors->header()->resizeSection(0, 170);
    lvEditors->header()->resizeSection(1, 220);
    // The label's mnemonic moves the focus to the list.
    lblEditors->setBuddy(lvEditors);

    btnAdd = button(this, "btnAdd");
    btnEdit = button(this, "btnEdit");
    btnDelete = button(this, "btnDelete");
    btnClear = button(this, "btnClear");
    btnOk = button(this, "btnOk");
    btnOk->setDefault(true);
    btnCancel = button(this, "btnCancel");
    btnHelp = button(this, "btnHelp");

    auto *side = new QVBoxLayout;
    side->addWidget(btnAdd);
    side->addWidget(btnEdit);
    side->addWidget(btnDelete);
    side->addWidget(btnClear);
    side->addStretch();
    auto *middle = new QHBoxLayout;
    middle->addWidget(lvEditors, 1);
    middle->addLayout(side);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(btnHelp);
    bottom->addStretch();
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblEditors);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    resize(640, 320);

    connect(btnAdd, &QPushButton::clicked, this, &TfrmExternalProg::btnAddClick);
    connect(btnEdit, &QPushButton::clicked, this, &TfrmExternalProg::btnEditClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmExternalProg::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmExternalProg::btnClearClick);
    connect(btnHelp, &QPushButton::clicked, this, &TfrmExternalProg::btnHelpClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lvEditors, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) { EditItem(item); });
    // Made after every control exists, because THelpKey watches only the children that are present
    // when it is built.
    new THelpKey(this, btnHelp);

    // The texts are set once before registering, so the window never shows empty captions.
    ApplyLanguage();
    RegisterLanguageWindow(QStringLiteral("TfrmExternalProg"), this);
}

TfrmExternalProg::~TfrmExternalProg()
{
    UnregisterLanguageWindow(this);
}

void TfrmExternalProg::ApplyLanguage()
{
    setWindowTitle(GetLangText(kLangCaptions, 221, QStringLiteral("Image editors configuration")));
    lblEditors->setText(GetLangText(kLangCaptions, 222, QStringLiteral("Image editors")));
    lvEditors->setHeaderLabels({ GetLangText(kLangCaptions, 223, QStringLiteral("Image Editor Name")),
        GetLangText(kLangCaptions, 224, QStringLiteral("Location")),
        GetLangText(kLangCaptions, 225, QStringLiteral("Parameters")) });
    btnAdd->setText(GetLangText(kLangCaptions, 226, QStringLiteral("Add...")));
    btnEdit->setText(GetLangText(kLangCaptions, 227, QStringLiteral("Edit...")));
    btnDelete->setText(GetLangText(kLangCaptions, 228, QStringLiteral("Delete")));
    btnClear->setText(GetLangText(kLangCaptions, 229, QStringLiteral("Clear")));
    btnOk->setText(GetLangText(kLangCaptions, 87, QStringLiteral("OK")));
    btnCancel->setText(GetLangText(kLangCaptions, 69, QStringLiteral("Cancel")));
    btnHelp->setText(GetLangText(kLangCaptions, 582, QStringLiteral("Help")));
}

// The caller's list is replaced only on OK; it then holds the rows as they stand, with additions,
// edits and deletions applied.
bool TfrmExternalProg::EditProgs(QList<TExternalProgLine> &lines)
{
    SetEditors(lines);
    if (exec() != QDialog::Accepted) {
        return false;
    }
    lines = Editors();
    return true;
}

// Clears first, so a second call replaces the rows instead of adding to them.
void TfrmExternalProg::SetEditors(const QList<Editor> &editors)
{
    lvEditors->clear();
    for (const Editor &editor : editors) {
        AddItem(editor);
    }
}

QList<TfrmExternalProg::Editor> TfrmExternalProg::Editors() const
{
    QList<Editor> editors;
    for (int i = 0; i < lvEditors->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lvEditors->topLevelItem(i);
        // Icons are read from the first column, where WriteItem puts them.
        editors.append({ item->text(0), item->text(1), item->text(2), item->icon(0) });
    }
    return editors;
}

void TfrmExternalProg::btnAddClick()
{
    // Opens in the desktop entries' folder, titled with the Add button's current text.
    const QString chosen = QFileDialog::getOpenFileName(
        this, btnAdd->text(), QStringLiteral("/usr/share/applications"), ProgramFileFilter());
    // An empty result means the file dialog was cancelled.
    if (!chosen.isEmpty()) {
        AddProgramFile(chosen);
    }
}

void TfrmExternalProg::AddProgramFile(const QString &fileName)
{
    // A file that does not exist makes PrepareFromFile return false, and then no window appears.
    if (!m_edit->PrepareFromFile(fileName)) {
        return;
    }
    if (m_edit->exec() == QDialog::Accepted) {
        AddItem({ m_edit->Name(), m_edit->Location(), m_edit->Parameters(), m_edit->Icon() });
    }
}

void TfrmExternalProg::btnEditClick()
{
    EditItem(lvEditors->currentItem());
}

// Shared by the Edit button and a double click; a null item, as when no row is current, does
// nothing.
void TfrmExternalProg::EditItem(QTreeWidgetItem *item)
{
    if (item == nullptr) {
        return;
    }
    m_edit->SetValues(item->text(0), item->text(1), item->text(2), item->icon(0));
    if (m_edit->exec() == QDialog::Accepted) {
        // Rewrites the same row in place, so its position in the list is kept.
        WriteItem(item, { m_edit->Name(), m_edit->Location(), m_edit->Parameters(), m_edit->Icon() });
    }
}

void TfrmExternalProg::btnDeleteClick()
{
    // Deleting a tree item takes it out of its list; with nothing selected this does nothing.
    qDeleteAll(lvEditors->selectedItems());
}

void TfrmExternalProg::btnClearClick()
{
    lvEditors->clear();
}

void TfrmExternalProg::btnHelpClick()
{
    emit HelpRequested(kHelpTopic);
}

void TfrmExternalProg::AddItem(const Editor &editor)
{
    // Giving the list as parent appends the item as the last row.
    WriteItem(new QTreeWidgetItem(lvEditors), editor);
}

void TfrmExternalProg::WriteItem(QTreeWidgetItem *item, const Editor &editor)
{
    item->setText(0, editor.name);
    item->setText(1, editor.location);
    item->setText(2, editor.parameters);
    item->setIcon(0, editor.icon);
}
