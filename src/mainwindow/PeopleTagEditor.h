#pragma once

#include "core/Language.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace vimbrel::controls {
class TVXMultiItems;
}

// The people-tag editor: the names of a picture's people as chips, typed as one comma-separated line with
// completion from the people list. A typed name the list lacks is stored as a new person when OK is pressed, so
// Cancel leaves the catalogue as it was. The caller fills miPeople before showing it modally and reads the chips
// (caption and people-list index) after OK. Main thread.
class TfrmPeopleTagEditor : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    // The value of the chip "..." (the people not shared by every picture).
    static constexpr int kMixedValue = -1;
    // The value of a typed name the people list lacks until OK stores it as a new person.
    static constexpr int kNewPersonValue = -2;

    explicit TfrmPeopleTagEditor(QWidget *parent = nullptr);
    ~TfrmPeopleTagEditor() override;

    void ApplyLanguage() override;

    // Commits the typed line and stores its new people; closes with OK unless a name cannot be stored, which is
    // then said and left in the reopened editor for the user to correct.
    void btnOKClick();

    QLabel *lblInfo1;
    vimbrel::controls::TVXMultiItems *miPeople;
    QPushButton *btnOK;
    QPushButton *btnCancel;

signals:
    // A new person was added to the people list (its index): the people trees must be filled again.
    void PersonAdded(int peopleIndex);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void miPeopleAddNewItem(QObject *sender, const QString &caption, int &newVal);
};
