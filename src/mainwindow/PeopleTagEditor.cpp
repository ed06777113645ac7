/*
 * A modal dialog where the user edits the people tagged on a photo as chips in a multi-item
 * control. Each new chip gets a value from miPeopleAddNewItem: a known person's index, the mixed
 * marker for "...", or the new-person marker. OK checks every new name first, then stores the new
 * names one by one, announces each stored person through PersonAdded and rebuilds the chips with
 * their final values before accepting. Any refusal shows all messages together and returns the
 * user to editing.
 */
#include "mainwindow/PeopleTagEditor.h"

#include "catalogue/PeopleList.h"
#include "controls/VXMultiItems.h"
#include "core/ExceptionText.h"
#include "platform/skin/MessageBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>
#include <vector>

namespace {

struct RefusalText {
    int id;
    const char *english;
};
// Each refusal's text id and English fallback, with %s for the name, %d for a length limit and %m
// for a failure reason.
constexpr RefusalText kOutsidePlane { 3650,
    "The name \"%s\" holds characters that cannot be stored (such as emoji). Please remove them." };
constexpr RefusalText kFirstNameTooLong { 3651,
    "The first name in \"%s\" is longer than %d characters. Please shorten it." };
constexpr RefusalText kLastNameTooLong { 3652,
    "The last name in \"%s\" (all after the first blank) is longer than %d characters. Please shorten it." };
constexpr RefusalText kNotStored { 3653, "The name \"%s\" could not be stored: %m" };

// Registered here: these texts are looked up only when a name is refused.
const LangTextTable kTexts {
    { kLangStrings, kOutsidePlane.id, QString::fromUtf8(kOutsidePlane.english) },
    { kLangStrings, kFirstNameTooLong.id, QString::fromUtf8(kFirstNameTooLong.english) },
    { kLangStrings, kLastNameTooLong.id, QString::fromUtf8(kLastNameTooLong.english) },
    { kLangStrings, kNotStored.id, QString::fromUtf8(kNotStored.english) },
};

const QString kMixedCaption = QStringLiteral("...");

// Fills the placeholders in a fixed order: %s, then %d, then %m; the unused ones take 0 or an
// empty text.
QString refusal(const RefusalText &text, const QString &name, int length = 0, const QString &reason = {})
{
    return GetLangText(kLangStrings, text.id, QString::fromUtf8(text.english))
        .replace(QStringLiteral("%s"), name)
        .replace(QStringLiteral("%d"), QString::number(length))
        .replace(QStringLiteral("%m"), reason);
}

// A name with no fault gives an empty text.
QString faultText(TPersonNameFault fault, const QString &name)
{
    switch (fault) {
    case TPersonNameFault::OutsidePlane:
        return refusal(kOutsidePlane, name);
    case TPersonNameFault::FirstNameTooLong:
        return refusal(kFirstNameTooLong, name, kFirstNameLength);
    case TPersonNameFault::LastNameTooLong:
        return refusal(kLastNameTooLong, name, kLastNameLength);
    case TPersonNameFault::None:
        break;
    }
    return {};
}

} // namespace

// The form registers itself for language updates here and unregisters in its destructor.
TfrmPeopleTagEditor::TfrmPeopleTagEditor(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPeopleTagEditor"));
    setModal(true);
    resize(420, 190);
    auto *layout = new QVBoxLayout(this);
    lblInfo1 = new QLabel(this);
    lblInfo1->setObjectName(QStringLiteral("lblInfo1"));
    lblInfo1->setWordWrap(true);
    miPeople = new vimbrel::controls::TVXMultiItems(this);
    miPeople->setObjectName(QStringLiteral("miPeople"));
    miPeople->setMinimumHeight(100);
    layout->addWidget(lblInfo1);
    layout->addWidget(miPeople, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // A direct connection lets the slot write newVal through its reference while the control is
    // still waiting for it.
    connect(miPeople, &vimbrel::controls::TVXMultiItems::OnAddNewItem, this, &TfrmPeopleTagEditor::miPeopleAddNewItem,
        Qt::DirectConnection);
    connect(btnOK, &QPushButton::clicked, this, &TfrmPeopleTagEditor::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    RegisterLanguageWindow(QStringLiteral("TfrmPeopleTagEditor"), this);
    ApplyLanguage();
}

TfrmPeopleTagEditor::~TfrmPeopleTagEditor()
{
    UnregisterLanguageWindow(this);
}

void TfrmPeopleTagEditor::ApplyLanguage()
{
    setWindowTitle(GetLangText(kLangCaptions, 2100, QStringLiteral("Tag people on the photo")));
    lblInfo1->setText(
        GetLangText(kLangCaptions, 2101, QStringLiteral("Place people's names here. Separate with a comma.")));
    btnOK->setText(GetLangText(kLangCaptions, 87, QStringLiteral("OK")));
    btnCancel->setText(GetLangText(kLangCaptions, 86, QStringLiteral("Cancel")));
}

// Editing starts as soon as the dialog has been shown.
void TfrmPeopleTagEditor::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    miPeople->StartEdit();
}

// The "..." caption stands for several differing values and maps to the mixed marker; any other
// caption maps to a known person's index or to the new-person marker.
void TfrmPeopleTagEditor::miPeopleAddNewItem(QObject *, const QString &caption, int &newVal)
{
    if (caption == kMixedCaption) {
        newVal = kMixedValue;
        return;
    }
    const int known = PeopleList.IndexOf(caption);
    newVal = known >= 0 ? known : kNewPersonValue;
}

void TfrmPeopleTagEditor::btnOKClick()
{
    // Text still being typed is turned into a chip before the chips are read.
    miPeople->ApplyEdit();
    // Every name is checked before any is stored, so a refusal stores nothing.
    QStringList problems;
    for (int i = 0; i < miPeople->ItemCount(); ++i) {
        if (miPeople->GetItemValue(i) == kNewPersonValue) {
            const QString caption = miPeople->GetItemCaption(i);
            const TPersonNameFault fault = CheckPersonName(caption);
            if (fault != TPersonNameFault::None) {
                problems.append(faultText(fault, caption));
            }
        }
    }
    struct Chip {
        QString caption;
        int value;
    };
    std::vector<Chip> chips;
    std::vector<int> added;
    // Storing stops at the first failure, because the loop ends once any problem is recorded.
    for (int i = 0; i < miPeople->ItemCount() && problems.isEmpty(); ++i) {
        Chip chip { miPeople->GetItemCaption(i), miPeople->GetItemValue(i) };
        if (chip.value == kNewPersonValue) {
            // The same name may have been stored for an earlier chip of another letter case.
            chip.value = PeopleList.IndexOf(chip.caption);
            if (chip.value < 0) {
                try {
                    chip.value = AddPerson(chip.caption);
                    added.push_back(chip.value);
                } catch (...) {
                    problems.append(refusal(kNotStored, chip.caption, 0, ExceptionText(std::current_exception())));
                }
            }
        }
        chips.push_back(chip);
    }
    // People stored before a failure are still announced, since they now exist.
    for (int person : added) {
        emit PersonAdded(person);
    }
    // On any problem the chips keep their current values, and the user goes back to editing
    // without the dialog closing.
    if (!problems.isEmpty()) {
        vimbrel::skin::showMessage(this, QMessageBox::Warning, problems.join(QLatin1Char('\n')));
        miPeople->StartEdit();
        return;
    }
    // The chips are rebuilt so each carries its stored person's index instead of the new-person
    // marker.
    miPeople->ClearItems();
    for (const Chip &chip : chips) {
        miPeople->AddItem(chip.caption, chip.value);
    }
    accept();
}
