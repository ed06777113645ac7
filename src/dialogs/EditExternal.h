#pragma once

#include "core/Language.h"

#include <QDialog>
#include <QIcon>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

// One external editor's settings: its program, menu name and argument template. The program is an executable or
// a desktop entry (whose Name, Icon and the program of Exec are taken). Main thread.
class TfrmEditExternal : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmEditExternal(QWidget *parent = nullptr);
    ~TfrmEditExternal() override;

    void ApplyLanguage() override;

    // Fills the window from a program file: its location, its name, its icon and the parameters ":FullName:".
    // A file that does not exist leaves the window unchanged and gives false.
    bool PrepareFromFile(const QString &fileName);
    // Fills the window from an editor's values as they stand.
    void SetValues(const QString &name, const QString &location, const QString &parameters, const QIcon &icon);

    QString Name() const;
    QString Location() const;
    QString Parameters() const;
    QIcon Icon() const { return m_icon; }

    QGroupBox *gbApplication;
    QLabel *lblLocation;
    QLineEdit *feLocation;
    QToolButton *feLocationButton;
    QLabel *lblName;
    QLineEdit *edName;
    QLabel *lblParameters;
    QLineEdit *edParameters;
    QToolButton *btnParameters;
    QLabel *imgIcon;
    QPushButton *btnOk;
    QPushButton *btnCancel;

    // The list of placeholders in an information box.
    void btnParametersClick();

private:
    void BrowseLocation();
    void ShowIcon(const QIcon &icon);

    QIcon m_icon;
};

// The file-dialog filter for programs: executables and desktop entries.
QString ProgramFileFilter();
