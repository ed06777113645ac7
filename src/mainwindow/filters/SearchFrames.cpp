/*
 * Builds the Search page's frames and the small dialogs they open, and turns what they hold into
 * search criteria. TOperatorRow links an operator combo to one or two spin boxes and yields a
 * TSearchCondition; the dimension, size and rating controls reuse it. The catalog and category
 * frames keep lists of folders and albums in which each text appears once. Folder and album
 * choices and dialog runs go through the shared TSearchFrameChoices. TfrSearchProps gathers the
 * property frames in its own frame bar, and ApplyCriteria maps each chosen radio button or dialog
 * setting to extensions and conditions relative to the given day.
 */
#include "mainwindow/filters/SearchFrames.h"

#include "controls/FrameBar.h"
#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/filters/FilterFrames.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileIconProvider>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

using vimbrel::controls::TFrameBar;

namespace {

// Index of "between" in operatorTexts, the last of its seven entries; only this choice shows the
// second spin box.
constexpr int kBetween = 6;

QString caption(int id, const char *english)
{
    // The text under `id` in the interface language, with the English text passed as the fallback.
    return GetLangText(kLangCaptions, id, QString::fromLatin1(english));
}

QStringList operatorTexts()
{
    // The order is the operator code, because TOperatorRow::Condition returns index + 1: "equal"
    // is 1, "more than" 3, "more than or equal" 4, "less than" 5, "less than or equal" 6 and
    // "between" 7.
    return { caption(186, "equal"), caption(187, "not equal"), caption(188, "more than"),
        caption(189, "more than or equal"), caption(190, "less than"), caption(191, "less than or equal"),
        caption(192, "between") };
}

QSpinBox *spin(QWidget *parent, int maximum)
{
    auto *box = new QSpinBox(parent);
    box->setRange(0, maximum);
    return box;
}

QHBoxLayout *row(QVBoxLayout *column)
{
    auto *line = new QHBoxLayout;
    line->setSpacing(4);
    column->addLayout(line);
    return line;
}

// Folders are listed with the separator at the end, so that a folder's subfolders start with its text.
QString withSlash(const QString &folder)
{
    // Example: "/data/photos" and "/data/photos/" both give "/data/photos/", and "/data/photos2/"
    // does not start with that.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Adds an item once, or finds it; it is selected and the list focused.
QTreeWidgetItem *listOnce(QTreeWidget *list, const QString &text, const QIcon &icon)
{
    // The match is by exact text among top-level items, so adding the same text twice only selects
    // the item already listed.
    list->clearSelection();
    QTreeWidgetItem *item = nullptr;
    for (int i = 0; i < list->topLevelItemCount() && !item; ++i) {
        if (list->topLevelItem(i)->text(0) == text) {
            item = list->topLevelItem(i);
        }
    }
    if (!item) {
        item = new QTreeWidgetItem(list, { text });
        item->setIcon(0, icon);
    }
    item->setSelected(true);
    list->setCurrentItem(item);
    list->setFocus();
    return item;
}

void deleteSelected(QTreeWidget *list)
{
    // Deleting a QTreeWidgetItem removes it from its tree, so every selected item goes, several at
    // once under extended selection.
    qDeleteAll(list->selectedItems());
}

QPushButton *okButton(QDialog *dialog)
{
    auto *button = new QPushButton(dialog);
    // As the default button, Enter in the dialog accepts it.
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    return button;
}

} // namespace

QStringList AllPictureExtensions()
{
    QStringList extensions;
    for (QStringView extension : PictureExtensions) {
        extensions << extension.toString();
    }
    return extensions;
}

TOperatorRow::TOperatorRow(QComboBox *combo, QSpinBox *first, QLabel *and_, QSpinBox *second)
    : QObject(combo)
    , Combo(combo)
    , First(first)
    , And(and_)
    , Second(second)
{
    Combo->addItems(operatorTexts());
    Combo->setCurrentIndex(0);
    connect(Combo, &QComboBox::currentIndexChanged, this, &TOperatorRow::ShowSecond);
    // Run once so the start state matches index 0, with the "and" label and second box hidden.
    ShowSecond();
}

void TOperatorRow::ShowSecond()
{
    const bool between = Combo->currentIndex() == kBetween;
    And->setVisible(between);
    Second->setVisible(between);
}

TSearchCondition TOperatorRow::Condition(double unit) const
{
    const int item = Combo->currentIndex();
    // An empty combo (index -1, as between clear() and addItems in the ApplyLanguage methods)
    // gives a default condition.
    if (item < 0) {
        return {};
    }
    if (item == kBetween) {
        // Between takes the bounds in either order: First 800 and Second 600 with unit 1 give {7,
        // 600, 800}.
        const int low = std::min(First->value(), Second->value());
        const int high = std::max(First->value(), Second->value());
        return { 7, low * unit, high * unit };
    }
    // Any other operator uses the first box only, scaled by `unit`: "more than" (index 2) with 5
    // and unit 1024 gives {3, 5120, 0}.
    return { item + 1, First->value() * unit, 0 };
}

TdlgFileTypes::TdlgFileTypes(QWidget *parent)
    : QDialog(parent)
    , lbFileTypes(new QListWidget(this))
    , btnOk(okButton(this))
    , btnCancel(new QPushButton(this))
{
    // Several types can be picked at once; TfrPropsFileType reads the selected items after OK.
    lbFileTypes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lbFileTypes);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(220, 300);
    ApplyLanguage();
}

void TdlgFileTypes::ApplyLanguage()
{
    setWindowTitle(caption(172, "Select File Types"));
    btnOk->setText(caption(87, "OK"));
    btnCancel->setText(caption(69, "Cancel"));
}

TdlgSpecDimensions::TdlgSpecDimensions(QWidget *parent)
    : QDialog(parent)
    , cbSetWidth(new QCheckBox(this))
    , cbSetHeight(new QCheckBox(this))
    , btnOk(okButton(this))
{
    auto *grid = new QGridLayout(this);
    // Each row places its check box, combo, first box, "and" label and second box in grid columns
    // 0 to 4.
    auto makeRow = [this, grid](int line, QCheckBox *box) {
        auto *combo = new QComboBox(this);
        auto *first = spin(this, 100000);
        auto *second = spin(this, 100000);
        auto *and_ = new QLabel(this);
        grid->addWidget(box, line, 0);
        grid->addWidget(combo, line, 1);
        grid->addWidget(first, line, 2);
        grid->addWidget(and_, line, 3);
        grid->addWidget(second, line, 4);
        auto *operators = new TOperatorRow(combo, first, and_, second);
        // Choosing or typing in a row means the row counts.
        const auto tick = [box] { box->setChecked(true); };
        // activated fires only on a user's choice, so refilling the combo in ApplyLanguage does
        // not tick the box.
        connect(combo, &QComboBox::activated, box, tick);
        connect(first, &QSpinBox::valueChanged, box, tick);
        connect(second, &QSpinBox::valueChanged, box, tick);
        // Both rows resize the dialog, since either one showing "between" needs the wider layout.
        connect(combo, &QComboBox::currentIndexChanged, this, &TdlgSpecDimensions::Fit);
        return operators;
    };
    Width = makeRow(0, cbSetWidth);
    Height = makeRow(1, cbSetHeight);
    grid->addWidget(btnOk, 2, 4);
    ApplyLanguage();
}

void TdlgSpecDimensions::Fit()
{
    const bool between = Width->Combo->currentIndex() == kBetween || Height->Combo->currentIndex() == kBetween;
    // 417 pixels when a second box shows in either row, 297 otherwise.
    setFixedWidth(between ? 417 : 297);
}

void TdlgSpecDimensions::ApplyLanguage()
{
    setWindowTitle(QStringLiteral("Set special dimensions"));
    for (TOperatorRow *operators : { Width, Height }) {
        // Refilling with translated texts resets both rows to "equal", which fires
        // currentIndexChanged and so ShowSecond and Fit.
        operators->Combo->clear();
        operators->Combo->addItems(operatorTexts());
        operators->Combo->setCurrentIndex(0);
        operators->And->setText(caption(193, "and"));
    }
    cbSetWidth->setText(caption(194, "Width"));
    cbSetHeight->setText(caption(195, "Height"));
    btnOk->setText(caption(87, "OK"));
    Fit();
}

TdlgSpecSizes::TdlgSpecSizes(QWidget *parent)
    : QDialog(parent)
    , btnOk(okButton(this))
{
    auto *layout = new QHBoxLayout(this);
    auto *combo = new QComboBox(this);
    auto *first = spin(this, 1000000);
    auto *second = spin(this, 1000000);
    auto *and_ = new QLabel(this);
    for (QWidget *control : std::initializer_list<QWidget *> { combo, first, and_, second, btnOk }) {
        layout->addWidget(control);
    }
    // The row fills the combo; ApplyLanguage below fills it again in the current language and
    // resets it to "equal".
    Size = new TOperatorRow(combo, first, and_, second);
    connect(combo, &QComboBox::currentIndexChanged, this,
        [this] { setFixedWidth(Size->Combo->currentIndex() == kBetween ? 334 : 216); });
    ApplyLanguage();
}

void TdlgSpecSizes::ApplyLanguage()
{
    setWindowTitle(QStringLiteral("Set special size"));
    Size->Combo->clear();
    Size->Combo->addItems(operatorTexts());
    Size->Combo->setCurrentIndex(0);
    Size->And->setText(caption(193, "and"));
    btnOk->setText(caption(87, "OK"));
}

TdlgSpecDates::TdlgSpecDates(QWidget *parent)
    : QDialog(parent)
    , comboDateExpr(new QComboBox(this))
    , deSpec1(new QDateEdit(QDate::currentDate(), this))
    , tpSpec1(new QTimeEdit(QTime(0, 0), this))
    , lblAnd(new QLabel(this))
    , deSpec2(new QDateEdit(QDate::currentDate(), this))
    , tpSpec2(new QTimeEdit(QTime(0, 0), this))
    , btnOk(okButton(this))
{
    // Both date edits get calendar pop-ups; they start at today, with the times at midnight.
    for (QDateEdit *edit : { deSpec1, deSpec2 }) {
        edit->setCalendarPopup(true);
    }
    auto *grid = new QGridLayout(this);
    grid->addWidget(comboDateExpr, 0, 0);
    grid->addWidget(deSpec1, 0, 1);
    grid->addWidget(tpSpec1, 0, 2);
    grid->addWidget(lblAnd, 1, 0, Qt::AlignRight);
    grid->addWidget(deSpec2, 1, 1);
    grid->addWidget(tpSpec2, 1, 2);
    grid->addWidget(btnOk, 2, 2);
    connect(comboDateExpr, &QComboBox::currentIndexChanged, this, &TdlgSpecDates::Fit);
    ApplyLanguage();
}

void TdlgSpecDates::Fit()
{
    // Index 2 is "between", the third entry ApplyLanguage gives the combo. Only then are the
    // second date, the second time and "and" shown, and the dialog grows from 108 to 164 pixels.
    const bool between = comboDateExpr->currentIndex() == 2;
    for (QWidget *control : std::initializer_list<QWidget *> { lblAnd, deSpec2, tpSpec2 }) {
        control->setVisible(between);
    }
    setFixedHeight(between ? 164 : 108);
}

void TdlgSpecDates::ApplyLanguage()
{
    setWindowTitle(QStringLiteral("Set special dates"));
    comboDateExpr->clear();
    // The order matters: ApplyCriteria reads index 0 as before, 1 as after and 2 as between.
    comboDateExpr->addItems({ caption(207, "before"), caption(208, "after"), caption(209, "between") });
    comboDateExpr->setCurrentIndex(0);
    lblAnd->setText(caption(193, "and"));
    btnOk->setText(caption(87, "OK"));
    Fit();
}

TfrSearchFiles::TfrSearchFiles(QWidget *parent)
    : QWidget(parent)
    , edName(new QLineEdit(this))
    , cbSearchInCaption(new QCheckBox(QStringLiteral("Also search in captions"), this))
{
    auto *layout = FrameLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("File Name:"), this));
    layout->addWidget(edName);
    layout->addWidget(cbSearchInCaption);
}

TfrSearchCatalogs::TfrSearchCatalogs(TSearchFrameChoices &choices, QWidget *parent)
    : QWidget(parent)
    , deCatalogs(new QLineEdit(this))
    , btnBrowse(new QToolButton(this))
    , lvCatalogs(new QTreeWidget(this))
    , btnDelete(new QPushButton(QStringLiteral("Delete"), this))
    , btnClear(new QPushButton(QStringLiteral("Clear"), this))
    , cbSearchInDB(new QCheckBox(QStringLiteral("Search only in database"), this))
    , cbSearchSubdir(new QCheckBox(QStringLiteral("Search in subdirectories"), this))
    , m_choices(choices)
{
    auto *layout = FrameLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Add catalog:"), this));
    auto *edit = row(layout);
    edit->addWidget(deCatalogs, 1);
    edit->addWidget(btnBrowse);
    btnBrowse->setText(QStringLiteral("..."));
    lvCatalogs->setHeaderLabels({ QStringLiteral("Catalogs") });
    lvCatalogs->setRootIsDecorated(false);
    lvCatalogs->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lvCatalogs);
    auto *buttons = row(layout);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClear);
    buttons->addStretch(1);
    layout->addWidget(cbSearchInDB);
    layout->addWidget(cbSearchSubdir);
    // Both options start checked.
    cbSearchInDB->setChecked(true);
    cbSearchSubdir->setChecked(true);
    connect(btnBrowse, &QToolButton::clicked, this, &TfrSearchCatalogs::Browse);
    connect(btnDelete, &QPushButton::clicked, this, &TfrSearchCatalogs::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrSearchCatalogs::btnClearClick);
    // A double click copies the item's text back into the edit box.
    connect(lvCatalogs, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { deCatalogs->setText(item->text(0)); });
}

void TfrSearchCatalogs::Browse()
{
    // The edit's text is the chooser's start folder. The box is cleared first and gets a folder
    // back only when AddFolder accepts it.
    const QString start = deCatalogs->text();
    deCatalogs->clear();
    const QString folder = m_choices.ChooseFolder(start);
    if (!folder.isEmpty()) {
        AddFolder(folder);
    }
}

void TfrSearchCatalogs::AddFolder(const QString &folder)
{
    // The path is cleaned and given the trailing slash before the check: "/data/photos/./2010"
    // becomes "/data/photos/2010/". A path that is not an existing folder is dropped without a
    // message.
    const QString path = withSlash(QDir::cleanPath(folder));
    if (!QFileInfo(path).isDir()) {
        return;
    }
    // A folder already listed is only selected, so the list holds each folder once.
    listOnce(lvCatalogs, path, QFileIconProvider().icon(QFileIconProvider::Folder));
    deCatalogs->setText(path);
}

QStringList TfrSearchCatalogs::Folders() const
{
    QStringList folders;
    for (int i = 0; i < lvCatalogs->topLevelItemCount(); ++i) {
        // In list order, each ending in a slash.
        folders << lvCatalogs->topLevelItem(i)->text(0);
    }
    return folders;
}

void TfrSearchCatalogs::btnDeleteClick()
{
    deleteSelected(lvCatalogs);
}

void TfrSearchCatalogs::btnClearClick()
{
    lvCatalogs->clear();
}

TfrSearchCategories::TfrSearchCategories(TSearchFrameChoices &choices, QWidget *parent)
    : QWidget(parent)
    , cmbCategories(new QLineEdit(this))
    , btnChoose(new QToolButton(this))
    , lvCategories(new QTreeWidget(this))
    , btnDelete(new QPushButton(QStringLiteral("Delete"), this))
    , btnClear(new QPushButton(QStringLiteral("Clear"), this))
    , cbSearchSubCat(new QCheckBox(QStringLiteral("Search in subcategories"), this))
    , m_choices(choices)
{
    auto *layout = FrameLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Add category:"), this));
    auto *edit = row(layout);
    edit->addWidget(cmbCategories, 1);
    edit->addWidget(btnChoose);
    btnChoose->setArrowType(Qt::DownArrow);
    lvCategories->setHeaderLabels({ QStringLiteral("Categories") });
    lvCategories->setRootIsDecorated(false);
    lvCategories->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(lvCategories);
    auto *buttons = row(layout);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClear);
    buttons->addStretch(1);
    layout->addWidget(cbSearchSubCat);
    cbSearchSubCat->setChecked(true);
    connect(btnChoose, &QToolButton::clicked, this, &TfrSearchCategories::cmbCategoriesButtonClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrSearchCategories::btnDeleteClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrSearchCategories::btnClearClick);
    connect(lvCategories, &QTreeWidget::itemDoubleClicked, this,
        [this](QTreeWidgetItem *item) { cmbCategories->setText(item->text(0)); });
}

void TfrSearchCategories::cmbCategoriesButtonClick()
{
    QString path = cmbCategories->text();
    int albumId = 0;
    // ChooseAlbum starts from the current text and fills path and id. When it returns false, the
    // edit and the list stay as they were.
    if (m_choices.ChooseAlbum(path, albumId)) {
        cmbCategories->setText(path);
        AddAlbumToList(albumId);
    }
}

void TfrSearchCategories::AddAlbumToList(int albumId)
{
    // Nothing is added while the edit is empty.
    if (cmbCategories->text().isEmpty()) {
        return;
    }
    QTreeWidgetItem *item = listOnce(lvCategories, cmbCategories->text(), QIcon());
    // The album id is stored on the item. Listing the same path again finds the existing item and
    // overwrites its id.
    item->setData(0, Qt::UserRole, albumId);
}

std::vector<int> TfrSearchCategories::AlbumIDs() const
{
    std::vector<int> ids;
    for (int i = 0; i < lvCategories->topLevelItemCount(); ++i) {
        // One id per listed item, in list order.
        ids.push_back(lvCategories->topLevelItem(i)->data(0, Qt::UserRole).toInt());
    }
    return ids;
}

void TfrSearchCategories::btnDeleteClick()
{
    deleteSelected(lvCategories);
}

void TfrSearchCategories::btnClearClick()
{
    lvCategories->clear();
}

TfrSearchPeople::TfrSearchPeople(QWidget *parent)
    : QWidget(parent)
    , tvPeople(new TChoiceTree(this))
{
    tvPeople->setObjectName(QStringLiteral("tvSearchPeople"));
    tvPeople->setIconSize(QSize(16, 16));
    FrameLayout(this)->addWidget(tvPeople);
}

TChoiceFrame::TChoiceFrame(const QStringList &captions, QWidget *parent)
    : QWidget(parent)
{
    // The last caption is the special choice. `captions` must not be empty, because back() and
    // Choose(0) below need a first and a last button.
    auto *layout = FrameLayout(this);
    for (const QString &text : captions) {
        auto *button = new QRadioButton(text, this);
        layout->addWidget(button);
        m_buttons.push_back(button);
        // toggled fires both for the button that loses the check and for the one that gains it, so
        // the bold face follows either way.
        connect(button, &QRadioButton::toggled, this, &TChoiceFrame::Embolden);
    }
    QRadioButton *special = m_buttons.back();
    connect(special, &QRadioButton::clicked, this, &TChoiceFrame::SpecialClicked);
    // A press on the special button while it is chosen opens its dialog again.
    special->installEventFilter(this);
    Choose(0);
}

bool TChoiceFrame::eventFilter(QObject *watched, QEvent *event)
{
    // A left press on the special button while it is already chosen raises SpecialClicked at once
    // and is swallowed. No clicked follows on release, so the dialog opens once. When the button
    // is not yet chosen, the press goes through and clicked raises the signal instead.
    if (watched == m_buttons.back() && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_buttons.back()->isChecked()) {
        emit SpecialClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int TChoiceFrame::Chosen() const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i]->isChecked()) {
            return int(i);
        }
    }
    // When no button is checked, the result is index 0.
    return 0;
}

void TChoiceFrame::Choose(int index)
{
    // at() throws std::out_of_range for an index outside the buttons. Embolden is called directly
    // because setChecked on a button that is already checked emits no toggled.
    m_buttons.at(std::size_t(index))->setChecked(true);
    Embolden();
}

void TChoiceFrame::Embolden()
{
    for (QRadioButton *button : m_buttons) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
    }
}

TfrPropsFileType::TfrPropsFileType(TSearchFrameChoices &choices, QWidget *parent)
    : QWidget(parent)
    , lbFileTypes(new QListWidget(this))
    , btnAdd(new QToolButton(this))
    , btnDel(new QToolButton(this))
    , btnClear(new QToolButton(this))
    , Dialog(new TdlgFileTypes(this))
    , m_choices(choices)
{
    auto *layout = FrameLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Search in such file types:"), this));
    auto *line = row(layout);
    line->addWidget(lbFileTypes, 1);
    auto *buttons = new QVBoxLayout;
    line->addLayout(buttons);
    btnAdd->setText(QStringLiteral("+"));
    btnAdd->setToolTip(QStringLiteral("Add new file type"));
    btnDel->setText(QStringLiteral("-"));
    btnDel->setToolTip(QStringLiteral("Delete selected file types"));
    btnClear->setText(QStringLiteral("x"));
    btnClear->setToolTip(QStringLiteral("Delete all file types"));
    for (QToolButton *button : { btnAdd, btnDel, btnClear }) {
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    lbFileTypes->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbFileTypes->setFixedHeight(90);
    connect(btnAdd, &QToolButton::clicked, this, &TfrPropsFileType::btnAddClick);
    connect(btnDel, &QToolButton::clicked, this, &TfrPropsFileType::btnDelClick);
    connect(btnClear, &QToolButton::clicked, this, &TfrPropsFileType::btnClearClick);
}

void TfrPropsFileType::btnAddClick()
{
    // Only extensions not yet listed are offered, so this dialog adds no duplicates.
    const QStringList listed = Types();
    Dialog->lbFileTypes->clear();
    for (const QString &extension : AllPictureExtensions()) {
        if (!listed.contains(extension)) {
            Dialog->lbFileTypes->addItem(extension);
        }
    }
    // Nothing is added unless Run reports the dialog accepted.
    if (!m_choices.Run(*Dialog)) {
        return;
    }
    for (int i = 0; i < Dialog->lbFileTypes->count(); ++i) {
        if (Dialog->lbFileTypes->item(i)->isSelected()) {
            lbFileTypes->addItem(Dialog->lbFileTypes->item(i)->text());
        }
    }
}

void TfrPropsFileType::btnDelClick()
{
    qDeleteAll(lbFileTypes->selectedItems());
}

void TfrPropsFileType::btnClearClick()
{
    lbFileTypes->clear();
}

QStringList TfrPropsFileType::Types() const
{
    QStringList types;
    for (int i = 0; i < lbFileTypes->count(); ++i) {
        types << lbFileTypes->item(i)->text();
    }
    return types;
}

TfrPropsFileRating::TfrPropsFileRating(QWidget *parent)
    : QWidget(parent)
    , rbAnyRating(new QRadioButton(QStringLiteral("I don't know"), this))
    , rbSpecialRating(new QRadioButton(QStringLiteral("Let me set..."), this))
{
    auto *layout = FrameLayout(this);
    layout->addWidget(rbAnyRating);
    layout->addWidget(rbSpecialRating);
    auto *line = row(layout);
    auto *combo = new QComboBox(this);
    // Ratings go from 0 to 5.
    auto *first = spin(this, 5);
    auto *and_ = new QLabel(QStringLiteral("and"), this);
    auto *second = spin(this, 5);
    for (QWidget *control : std::initializer_list<QWidget *> { combo, first, and_, second }) {
        line->addWidget(control);
    }
    line->addStretch(1);
    Rating = new TOperatorRow(combo, first, and_, second);
    rbAnyRating->setChecked(true);
    // The two radio buttons are exclusive, so toggled on one covers a change of either.
    connect(rbAnyRating, &QRadioButton::toggled, this, &TfrPropsFileRating::Enable);
    Enable();
}

void TfrPropsFileRating::Enable()
{
    const bool special = rbSpecialRating->isChecked();
    for (QWidget *control :
        std::initializer_list<QWidget *> { Rating->Combo, Rating->First, Rating->And, Rating->Second }) {
        control->setEnabled(special);
    }
    for (QRadioButton *button : { rbAnyRating, rbSpecialRating }) {
        QFont font = button->font();
        font.setBold(button->isChecked());
        button->setFont(font);
    }
}

TfrSearchProps::TfrSearchProps(TSearchFrameChoices &choices, QWidget *parent)
    : QWidget(parent)
    , fbProperties(new TFrameBar(this))
    , frPropsFileType(new TfrPropsFileType(choices))
    , frPropsFileDimens(new TChoiceFrame({ QStringLiteral("I don't know"), QStringLiteral("Small (less than 100x100)"),
          QStringLiteral("Avarage (less than 1024x1024)"), QStringLiteral("Big (more than 1024x1024)"),
          QStringLiteral("Let me set... (click to set)") }))
    , frPropsFileSize(new TChoiceFrame({ QStringLiteral("I don't know"), QStringLiteral("Small (less than 100 KB)"),
          QStringLiteral("Avarage (less than 1 MB)"), QStringLiteral("Big (more than 1 MB)"),
          QStringLiteral("Let me set... (click to set)") }))
    , frPropsFileDate(new TChoiceFrame({ QStringLiteral("I don't know"), QStringLiteral("Today"),
          QStringLiteral("Last week"), QStringLiteral("Last month"), QStringLiteral("Last year"),
          QStringLiteral("Let me set... (click to set)") }))
    , frPropsFileRating(new TfrPropsFileRating)
    , dlgSpecDimensions(new TdlgSpecDimensions(this))
    , dlgSpecSizes(new TdlgSpecSizes(this))
    , dlgSpecDates(new TdlgSpecDates(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(fbProperties);
    fbProperties->AddItem(QStringLiteral("What image types to search?"), frPropsFileType);
    fbProperties->AddItem(QStringLiteral("What image dimensions?"), frPropsFileDimens);
    fbProperties->AddItem(QStringLiteral("What file size?"), frPropsFileSize);
    fbProperties->AddItem(QStringLiteral("When last changes was made?"), frPropsFileDate);
    fbProperties->AddItem(QStringLiteral("What image rating?"), frPropsFileRating);
    // Each "Let me set..." choice opens its dialog through `choices`, captured by reference;
    // `choices` must therefore outlive this frame.
    connect(
        frPropsFileDimens, &TChoiceFrame::SpecialClicked, this, [this, &choices] { choices.Run(*dlgSpecDimensions); });
    connect(frPropsFileSize, &TChoiceFrame::SpecialClicked, this, [this, &choices] { choices.Run(*dlgSpecSizes); });
    connect(frPropsFileDate, &TChoiceFrame::SpecialClicked, this, [this, &choices] { choices.Run(*dlgSpecDates); });
}

TSearchCriteriaValues TfrSearchProps::ApplyCriteria(const QDate &today) const
{
    TSearchCriteriaValues values;
    values.Extensions = frPropsFileType->Types();
    // When no type is chosen, every picture extension is searched.
    if (values.Extensions.isEmpty()) {
        values.Extensions = AllPictureExtensions();
    }

    switch (frPropsFileDimens->Chosen()) {
    case 1:
        values.Width = values.Height = { 6, 100, 0 };
        break;
    case 2:
        values.Width = values.Height = { 7, 100, 1024 };
        break;
    case 3:
        values.Width = values.Height = { 4, 1024, 0 };
        break;
    case 4:
        // A dialog row counts only when its box is ticked. With neither box ticked,
        // DimensionsActive is false.
        if (dlgSpecDimensions->cbSetWidth->isChecked()) {
            values.Width = dlgSpecDimensions->Width->Condition();
        }
        if (dlgSpecDimensions->cbSetHeight->isChecked()) {
            values.Height = dlgSpecDimensions->Height->Condition();
        }
        values.DimensionsActive
            = dlgSpecDimensions->cbSetWidth->isChecked() || dlgSpecDimensions->cbSetHeight->isChecked();
        break;
    default:
        values.DimensionsActive = false;
        break;
    }

    switch (frPropsFileSize->Chosen()) {
    case 1:
        // Sizes are in bytes: 102400 is 100 KB and 1048576 is 1 MB. The special size dialog works
        // in KB, hence the unit 1024: 500 in it becomes 512000.
        values.Size = { 6, 102400, 0 };
        break;
    case 2:
        values.Size = { 7, 102400, 1048576 };
        break;
    case 3:
        values.Size = { 4, 1048576, 0 };
        break;
    case 4:
        values.Size = dlgSpecSizes->Size->Condition(1024);
        break;
    default:
        break;
    }

    using vimbrel::db::toDateTime;
    // Midnight at the start of the date, as a TDateTime. Each preset below spans from a first
    // day's midnight to the midnight after its last day.
    const auto day = [](const QDate &date) { return toDateTime(QDateTime(date, QTime(0, 0))); };
    switch (frPropsFileDate->Chosen()) {
    case 1:
        // From today's midnight to tomorrow's.
        values.Date = { 8, day(today), day(today.addDays(1)) };
        break;
    case 2: {
        // Sunday 1 to Saturday 7: the Sunday-to-Saturday week before this one.
        const int weekday = today.dayOfWeek() % 7 + 1;
        // Qt's dayOfWeek runs from Monday 1 to Sunday 7. On Wednesday the 17th, weekday is 4, so
        // the range runs from the 7th (the Sunday before last) to the 14th (this week's Sunday).
        values.Date = { 8, day(today.addDays(-weekday - 6)), day(today.addDays(-weekday + 1)) };
        break;
    }
    case 3: {
        // The day before this month's 1st is the last day of the previous month. On 10 March in a
        // non-leap year, end is 28 February, so the range is 1 February to 1 March.
        const QDate end = today.addDays(-today.day());
        values.Date = { 8, day(end.addDays(1 - end.daysInMonth())), day(end.addDays(1)) };
        break;
    }
    case 4: {
        // The same for the year: on day 40, end is 31 December of last year, and stepping back its
        // 365 or 366 days from the day after gives 1 January.
        const QDate end = today.addDays(-today.dayOfYear());
        values.Date = { 8, day(end.addDays(1 - end.daysInYear())), day(end.addDays(1)) };
        break;
    }
    case 5: {
        const TDateTime first = toDateTime(QDateTime(dlgSpecDates->deSpec1->date(), dlgSpecDates->tpSpec1->time()));
        const TDateTime second = toDateTime(QDateTime(dlgSpecDates->deSpec2->date(), dlgSpecDates->tpSpec2->time()));
        // The indexes are as ApplyLanguage lists them. "before" uses code 5 (less than) and
        // "after" uses 3 (more than), each with the first date and time; "between" puts the
        // earlier moment first.
        switch (dlgSpecDates->comboDateExpr->currentIndex()) {
        case 0:
            values.Date = { 5, first, 0 };
            break;
        case 1:
            values.Date = { 3, first, 0 };
            break;
        case 2:
            values.Date = { 7, std::min(first, second), std::max(first, second) };
            break;
        default:
            break;
        }
        break;
    }
    default:
        break;
    }

    if (frPropsFileRating->rbSpecialRating->isChecked()) {
        values.Rating = frPropsFileRating->Rating->Condition();
    }
    return values;
}
