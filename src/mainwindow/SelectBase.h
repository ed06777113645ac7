#pragma once

#include "core/Language.h"

#include <QDialog>

#include <memory>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;
class TdmDark;

namespace vimbrel::mainwindow {
class FileNameEdit;
}

// The database-selection window: creates a new catalogue from the template or chooses an existing file.
// Created once at start, shown modally by the main window; main thread only. The main window fills lbHistory
// from the settings before it is shown and stores it back at exit.
class TfrmSelectBase : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmSelectBase(QWidget *parent = nullptr);
    ~TfrmSelectBase() override;

    // The chosen or created file; empty when nothing was chosen.
    QString SelectedDatabase;
    // The catalogue that is open now (the main window's): never replaced by "Create new database".
    QString DatabaseInUse;
    // The template; ProgramFolder + "Base.new" when empty.
    QString TemplateFile;

    void ApplyLanguage() override;

    // The history list's entries in order.
    QStringList HistoryItems() const;
    void SetHistoryItems(const QStringList &items);

    // Opens the page for a new catalogue with name proposed (used at first start).
    void ProposeNewDatabase(const QString &name);

    QTabWidget *pcNewDataBase;
    QWidget *tsCreateNew;
    QWidget *tsUseExisting;
    QLabel *lblCreateNew;
    vimbrel::mainwindow::FileNameEdit *feCreateNew;
    QLabel *lblUseExisting;
    vimbrel::mainwindow::FileNameEdit *feUseExisting;
    QListWidget *lbHistory;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    void btnOkClick();
    void btnCancelClick();
    void lbHistoryDblClick(QListWidgetItem *item);

private:
    // Copies the template to name; a failure is reported to the user.
    bool CreateFromTemplate(const QString &name);
};

// Opens the catalogue `databaseFile` for the program's start. A file that cannot serve (missing, unreadable, not a
// catalogue, cut short, in use elsewhere, refused by the engine) is left untouched: the user is told in plain words
// what is wrong with which file and is offered the selection window, whose choice is tried next. After an unclean
// exit the file is first validated, and damage found is reported with the offer of a rebuild. Returns the open
// data module with `databaseFile` naming the file in use, or null when the user chose nothing. Main thread.
std::unique_ptr<TdmDark> OpenCatalogueAtStart(
    TfrmSelectBase *selectBase, QString &databaseFile, const QString &user, const QString &password);
