#pragma once

#include "core/ExternalProgs.h"
#include "core/Language.h"

#include <QDialog>
#include <QIcon>
#include <QList>

class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmEditExternal;

// The list of external editors: EditProgs fills it, shows it modally and, on OK, hands back the lines in their
// new order. Main thread.
class TfrmExternalProg : public QDialog, public ILanguageWindow, public IExternalProgsWindow {
    Q_OBJECT
public:
    using Editor = TExternalProgLine;

    explicit TfrmExternalProg(QWidget *parent = nullptr);
    ~TfrmExternalProg() override;

    void ApplyLanguage() override;

    bool EditProgs(QList<TExternalProgLine> &lines) override;

    void SetEditors(const QList<Editor> &editors);
    QList<Editor> Editors() const;

    // The window that edits one editor; shown modally by Add and Edit.
    TfrmEditExternal *EditWindow() const { return m_edit; }

    QLabel *lblEditors;
    QTreeWidget *lvEditors;
    QPushButton *btnAdd;
    QPushButton *btnEdit;
    QPushButton *btnDelete;
    QPushButton *btnClear;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *btnHelp;

    void btnAddClick();
    // Prepares the edit window with the program file and shows it; on OK the editor is appended.
    void AddProgramFile(const QString &fileName);
    void btnEditClick();
    void btnDeleteClick();
    void btnClearClick();
    void btnHelpClick();

signals:
    // Help on this window was asked for (the Help button or F1); topic is the help page's address.
    void HelpRequested(const QString &topic);

private:
    void EditItem(QTreeWidgetItem *item);
    void AddItem(const Editor &editor);
    static void WriteItem(QTreeWidgetItem *item, const Editor &editor);

    TfrmEditExternal *m_edit;
};
