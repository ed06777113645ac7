#pragma once

#include "core/Language.h"
#include "core/WebAddresses.h"

#include <QDialog>

class QLabel;
class QPushButton;

// The About window: the product, its version and its web addresses. The links open in the desktop's browser; a
// failure to open one is said in a message box. Main thread.
class TfrmAbout : public QDialog, public ILanguageWindow {
    Q_OBJECT
public:
    explicit TfrmAbout(const TWebAddresses &addresses, QWidget *parent = nullptr);
    ~TfrmAbout() override;

    void ApplyLanguage() override;

    QLabel *lblMain;
    QLabel *lblWebInfo;
    QLabel *lblSite;
    QLabel *lblSupportInfo;
    QLabel *lblSupport;
    QPushButton *btnJoinUsOnFacebook;
    QPushButton *btnOK;

private:
    void Open(const QString &address);
    TWebAddresses m_addresses;
};
