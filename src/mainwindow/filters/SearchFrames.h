#pragma once

#include "platform/db/DateTime.h"

#include <QDate>
#include <QDialog>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QTreeWidget;
class TChoiceTree;

namespace vimbrel::controls {
class TFrameBar;
}

// What the user chooses in a dialog the frames open; the window answers with real dialogs, tests answer
// themselves.
class TSearchFrameChoices {
public:
    virtual ~TSearchFrameChoices() = default;
    // A folder to search, starting from `start`; empty when cancelled.
    virtual QString ChooseFolder(const QString &start) = 0;
    // An album: `path` holds the proposal and gets the chosen album's path; false when cancelled.
    virtual bool ChooseAlbum(QString &path, int &albumId) = 0;
    // Runs a dialog modally; true for OK.
    virtual bool Run(QDialog &dialog) = 0;
};

// One condition of the search comparator: an operator code and its operands.
struct TSearchCondition {
    int Code = 0;
    double A = 0;
    double B = 0;
    bool operator==(const TSearchCondition &) const = default;
};

// The property choices as the search takes them.
struct TSearchCriteriaValues {
    QStringList Extensions;
    bool DimensionsActive = true;
    TSearchCondition Width, Height, Size, Date, Rating;
};

// "equal" ... "between": the seven operators of a number condition, and the second operand shown only for
// "between".
class TOperatorRow : public QObject {
    Q_OBJECT
public:
    TOperatorRow(QComboBox *combo, QSpinBox *first, QLabel *and_, QSpinBox *second);
    // Code of the chosen operator (k + 1 for the first six, 7 for "between", 0 for none) with A and B, the
    // operands scaled by `unit` and put in order for "between".
    TSearchCondition Condition(double unit = 1) const;
    void ShowSecond();
    QComboBox *Combo;
    QSpinBox *First;
    QLabel *And;
    QSpinBox *Second;
};

class TdlgFileTypes : public QDialog {
    Q_OBJECT
public:
    explicit TdlgFileTypes(QWidget *parent = nullptr);
    void ApplyLanguage();
    QListWidget *lbFileTypes;
    QPushButton *btnOk;
    QPushButton *btnCancel;
};

class TdlgSpecDimensions : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSpecDimensions(QWidget *parent = nullptr);
    void ApplyLanguage();
    QCheckBox *cbSetWidth;
    QCheckBox *cbSetHeight;
    TOperatorRow *Width;
    TOperatorRow *Height;
    QPushButton *btnOk;

private:
    void Fit();
};

class TdlgSpecSizes : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSpecSizes(QWidget *parent = nullptr);
    void ApplyLanguage();
    TOperatorRow *Size;
    QPushButton *btnOk;
};

class TdlgSpecDates : public QDialog {
    Q_OBJECT
public:
    explicit TdlgSpecDates(QWidget *parent = nullptr);
    void ApplyLanguage();
    QComboBox *comboDateExpr;
    QDateEdit *deSpec1;
    QTimeEdit *tpSpec1;
    QLabel *lblAnd;
    QDateEdit *deSpec2;
    QTimeEdit *tpSpec2;
    QPushButton *btnOk;

private:
    void Fit();
};

// The name to look for.
class TfrSearchFiles : public QWidget {
    Q_OBJECT
public:
    explicit TfrSearchFiles(QWidget *parent = nullptr);
    QLineEdit *edName;
    QCheckBox *cbSearchInCaption;
};

// The folders to search.
class TfrSearchCatalogs : public QWidget {
    Q_OBJECT
public:
    TfrSearchCatalogs(TSearchFrameChoices &choices, QWidget *parent = nullptr);
    // Lists an existing folder once (its path ends with "/"), selects it; a missing folder is ignored.
    void AddFolder(const QString &folder);
    QStringList Folders() const;
    void btnDeleteClick();
    void btnClearClick();
    QLineEdit *deCatalogs;
    QToolButton *btnBrowse;
    QTreeWidget *lvCatalogs;
    QPushButton *btnDelete;
    QPushButton *btnClear;
    QCheckBox *cbSearchInDB;
    QCheckBox *cbSearchSubdir;

private:
    void Browse();
    TSearchFrameChoices &m_choices;
};

// The albums to search.
class TfrSearchCategories : public QWidget {
    Q_OBJECT
public:
    TfrSearchCategories(TSearchFrameChoices &choices, QWidget *parent = nullptr);
    void cmbCategoriesButtonClick();
    // Lists the album of the edit's path once, with its id; an empty path adds nothing.
    void AddAlbumToList(int albumId);
    std::vector<int> AlbumIDs() const;
    void btnDeleteClick();
    void btnClearClick();
    QLineEdit *cmbCategories;
    QToolButton *btnChoose;
    QTreeWidget *lvCategories;
    QPushButton *btnDelete;
    QPushButton *btnClear;
    QCheckBox *cbSearchSubCat;

private:
    TSearchFrameChoices &m_choices;
};

// The people to search.
class TfrSearchPeople : public QWidget {
    Q_OBJECT
public:
    explicit TfrSearchPeople(QWidget *parent = nullptr);
    TChoiceTree *tvPeople;
};

// A frame of radio buttons, the chosen one's caption bold; a "Let me set..." button opens its dialog when chosen
// and again when pressed while chosen.
class TChoiceFrame : public QWidget {
    Q_OBJECT
public:
    TChoiceFrame(const QStringList &captions, QWidget *parent = nullptr);
    int Chosen() const;
    void Choose(int index);
    QRadioButton *Button(int index) const { return m_buttons.at(std::size_t(index)); }

signals:
    // The last button ("Let me set...") was clicked.
    void SpecialClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Embolden();
    std::vector<QRadioButton *> m_buttons;
};

class TfrPropsFileType : public QWidget {
    Q_OBJECT
public:
    TfrPropsFileType(TSearchFrameChoices &choices, QWidget *parent = nullptr);
    void btnAddClick();
    void btnDelClick();
    void btnClearClick();
    QStringList Types() const;
    QListWidget *lbFileTypes;
    QToolButton *btnAdd;
    QToolButton *btnDel;
    QToolButton *btnClear;
    TdlgFileTypes *Dialog;

private:
    TSearchFrameChoices &m_choices;
};

class TfrPropsFileRating : public QWidget {
    Q_OBJECT
public:
    explicit TfrPropsFileRating(QWidget *parent = nullptr);
    QRadioButton *rbAnyRating;
    QRadioButton *rbSpecialRating;
    TOperatorRow *Rating;

private:
    void Enable();
};

// The properties: types, dimensions, size, date and rating, and the conditions they make.
class TfrSearchProps : public QWidget {
    Q_OBJECT
public:
    TfrSearchProps(TSearchFrameChoices &choices, QWidget *parent = nullptr);
    // The five conditions and the extensions for a search started on `today`.
    TSearchCriteriaValues ApplyCriteria(const QDate &today) const;

    vimbrel::controls::TFrameBar *fbProperties;
    TfrPropsFileType *frPropsFileType;
    TChoiceFrame *frPropsFileDimens;
    TChoiceFrame *frPropsFileSize;
    TChoiceFrame *frPropsFileDate;
    TfrPropsFileRating *frPropsFileRating;
    TdlgSpecDimensions *dlgSpecDimensions;
    TdlgSpecSizes *dlgSpecSizes;
    TdlgSpecDates *dlgSpecDates;
};

// Every picture extension the program reads, upper case, in table order.
QStringList AllPictureExtensions();
