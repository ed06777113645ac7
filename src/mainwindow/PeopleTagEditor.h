#pragma once

#include "core/Language.h"

#include <QDialog>
#include <QHash>

class QLabel;
class QPushButton;

namespace vimbrel::controls {
class TVXMultiItems;
}

// The people-tag editor: the names of a picture's people as chips, typed as one comma-separated line with
// completion from the people list. A typed name the list lacks is stored as a new person at once. The caller
// fills miPeople before showing it modally and reads the chips after OK. Main thread.
class TfrmPeopleTagEditor : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    // The value of the chip "..." (the people not shared by every picture).
    static constexpr int kMixedValue = -1;
    // The value of a chip whose name could not be stored; OK is refused while one is left.
    static constexpr int kRefusedValue = -2;

    explicit TfrmPeopleTagEditor(QWidget *parent = nullptr);
    ~TfrmPeopleTagEditor() override;

    void ApplyLanguage() override;

    // Commits the typed line; closes with OK unless a name could not be stored, which is then said and left
    // in the reopened editor for the user to correct.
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

    // Why each refused name was refused, for the message at OK.
    QHash<QString, QString> m_refusals;
};
