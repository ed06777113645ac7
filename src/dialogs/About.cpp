/*
 * Builds the modal About window from a copy of the web addresses. It shows a logo, the product
 * name and version in a larger bold font, links to the home page and support addresses, a button
 * for the third address, and OK. Both links and that button go through Open, which passes the
 * address to OpenWebAddress and shows any failure in a warning box. Captions come from the
 * language texts in ApplyLanguage, which the constructor calls before registering the window; the
 * destructor unregisters it.
 */
#include "dialogs/About.h"

#include "core/Helpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const LangTextTable kTexts {
    { kLangCaptions, 62, QStringLiteral("About %s") },
    { kLangCaptions, 63, QStringLiteral("%s Version: %s") },
    { kLangCaptions, 66, QStringLiteral("Web Site:") },
    { kLangCaptions, 67, QStringLiteral("Support Email:") },
    { kLangCaptions, 87, QStringLiteral("OK") },
    { kLangCaptions, 3350, QStringLiteral("Join us on Facebook") },
};

// The link target and the visible text are both the escaped address. Because openExternalLinks
// stays off, activating the link only emits linkActivated, and the dialog's own handler does the
// opening.
QLabel *linkLabel(QWidget *parent, const char *name, const QString &address)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    // Shown as written, never read as markup.
    label->setText(QStringLiteral("<a href=\"%1\">%2</a>").arg(address.toHtmlEscaped(), address.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    return label;
}

} // namespace

TfrmAbout::TfrmAbout(const TWebAddresses &addresses, QWidget *parent)
    : QDialog(parent)
    , m_addresses(addresses)
{
    setObjectName(QStringLiteral("frmAbout"));
    setModal(true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("imgLogo"));
    // Falls back to the style's information icon when the application has no window icon; either
    // one is drawn at 48 by 48.
    icon->setPixmap(QApplication::windowIcon().isNull()
            ? style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48)
            : QApplication::windowIcon().pixmap(48, 48));
    lblMain = new QLabel(this);
    lblMain->setObjectName(QStringLiteral("lblMain"));
    QFont big = lblMain->font();
    big.setBold(true);
    // The bold title is 1.3 times the label's default size, so a 9 point font becomes 11.7 points.
    big.setPointSizeF(big.pointSizeF() * 1.3);
    lblMain->setFont(big);
    lblWebInfo = new QLabel(this);
    lblWebInfo->setObjectName(QStringLiteral("lblWebInfo"));
    lblSupportInfo = new QLabel(this);
    lblSupportInfo->setObjectName(QStringLiteral("lblSupportInfo"));
    lblSite = linkLabel(this, "lblSite", addresses.HomePage);
    lblSupport = linkLabel(this, "lblSupport", addresses.Support);
    btnJoinUsOnFacebook = new QPushButton(this);
    btnJoinUsOnFacebook->setObjectName(QStringLiteral("btnJoinUsOnFacebook"));
    // With auto-default off, Enter goes to OK, the only default button, rather than to whichever
    // button has focus.
    btnJoinUsOnFacebook->setAutoDefault(false);
    btnOK = new QPushButton(this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);

    auto *head = new QHBoxLayout;
    head->addWidget(icon, 0, Qt::AlignTop);
    head->addSpacing(8);
    head->addWidget(lblMain, 1, Qt::AlignVCenter);
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->addWidget(lblWebInfo, 0, 0);
    grid->addWidget(lblSite, 0, 1);
    grid->addWidget(lblSupportInfo, 1, 0);
    grid->addWidget(lblSupport, 1, 1);
    grid->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnJoinUsOnFacebook);
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(12);
    layout->addLayout(head);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);

    // The href passed with the signal is ignored. The stored, unescaped address is opened instead,
    // so the HTML escaping in the label never reaches OpenWebAddress.
    connect(lblSite, &QLabel::linkActivated, this, [this] { Open(m_addresses.HomePage); });
    connect(lblSupport, &QLabel::linkActivated, this, [this] { Open(m_addresses.Support); });
    connect(btnJoinUsOnFacebook, &QPushButton::clicked, this, [this] { Open(m_addresses.Facebook); });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    ApplyLanguage();
    RegisterLanguageWindow(QStringLiteral("TfrmAbout"), this);
    // Sized after ApplyLanguage so the hint fits the translated captions, with a floor of 400 by
    // 190. The window cannot be resized.
    setFixedSize(sizeHint().expandedTo(QSize(400, 190)));
}

TfrmAbout::~TfrmAbout()
{
    UnregisterLanguageWindow(this);
}

void TfrmAbout::ApplyLanguage()
{
    const QString product = QString::fromLatin1(kProductName);
    setWindowTitle(FormatLangText(GetLangText(kLangCaptions, 62, QStringLiteral("About %s")), { product }));
    lblMain->setText(FormatLangText(GetLangText(kLangCaptions, 63, QStringLiteral("%s Version: %s")),
        { product, QString::fromLatin1(kProgramVersion) }));
    lblWebInfo->setText(GetLangText(kLangCaptions, 66, QStringLiteral("Web Site:")));
    lblSupportInfo->setText(GetLangText(kLangCaptions, 67, QStringLiteral("Support Email:")));
    btnJoinUsOnFacebook->setText(GetLangText(kLangCaptions, 3350, QStringLiteral("Join us on Facebook")));
    btnOK->setText(GetLangText(kLangCaptions, 87, QStringLiteral("OK")));
}

// The warning is parented to the About window and titled with the product name; on success nothing
// is shown.
void TfrmAbout::Open(const QString &address)
{
    QString error;
    if (!OpenWebAddress(address, &error)) {
        QMessageBox::warning(this, QString::fromLatin1(kProductName), error);
    }
}
