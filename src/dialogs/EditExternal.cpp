/*
 * Edits one external image editor entry: a program location, a display name, a parameter template
 * and an icon. Choosing a file with the browse button runs PrepareFromFile, which fills every
 * field from a plain program or from a .desktop entry and resets the parameters to ":FullName:".
 * Callers can preset the fields with SetValues and, once the modal dialog is accepted, read them
 * back with Name, Location and Parameters. Captions come from the language tables and are
 * refreshed by ApplyLanguage while the window is registered.
 */
#include "dialogs/EditExternal.h"

#include "platform/registry/IniFile.h"
#include "platform/skin/MessageBox.h"

#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The parameters help (string 26) keeps its line breaks as the two characters backslash and n,
// which btnParametersClick turns into real breaks.
const LangTextTable kTexts {
    { kLangCaptions, 216, QStringLiteral("Image editor configuration") },
    { kLangCaptions, 217, QStringLiteral("Application") },
    { kLangCaptions, 218, QStringLiteral("Location:") },
    { kLangCaptions, 219, QStringLiteral("Name:") },
    { kLangCaptions, 220, QStringLiteral("Parameters:") },
    { kLangCaptions, 87, QStringLiteral("OK") },
    { kLangCaptions, 69, QStringLiteral("Cancel") },
    { kLangCaptions, 2620, QStringLiteral("Programs (*)") },
    { kLangStrings, 26,
        QStringLiteral(":FullName: - Full file's name including the path\\n:FilePath: - The path to the file\\n"
                       ":FileWithExt: - File's name with extension\\n:FileWithoutExt: - File's name without "
                       "extension\\n:FileExt: - The extension of the file") },
};

// Side of the square icon label and of the pixmap drawn into it.
constexpr int kIconSize = 32;

QIcon desktopEntryIcon(const QString &icon)
{
    // An absolute Icon value is read as an image file; anything else is looked up as a theme icon
    // name, which gives a null icon when the theme lacks it.
    if (QFileInfo(icon).isAbsolute()) {
        return QIcon(icon);
    }
    return QIcon::fromTheme(icon);
}

} // namespace

// Translatable filter used by the file dialog in BrowseLocation.
QString ProgramFileFilter()
{
    return GetLangText(kLangCaptions, 2620, QStringLiteral("Programs (*)"));
}

TfrmEditExternal::TfrmEditExternal(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditExternal"));
    setModal(true);

    gbApplication = new QGroupBox(this);
    gbApplication->setObjectName(QStringLiteral("gbApplication"));
    lblLocation = new QLabel(gbApplication);
    feLocation = new QLineEdit(gbApplication);
    feLocation->setObjectName(QStringLiteral("feLocation"));
    feLocationButton = new QToolButton(gbApplication);
    feLocationButton->setObjectName(QStringLiteral("feLocationButton"));
    feLocationButton->setText(QStringLiteral("..."));
    lblName = new QLabel(gbApplication);
    edName = new QLineEdit(gbApplication);
    edName->setObjectName(QStringLiteral("edName"));
    lblParameters = new QLabel(gbApplication);
    edParameters = new QLineEdit(gbApplication);
    edParameters->setObjectName(QStringLiteral("edParameters"));
    btnParameters = new QToolButton(gbApplication);
    btnParameters->setObjectName(QStringLiteral("btnParameters"));
    btnParameters->setText(QStringLiteral("?"));
    imgIcon = new QLabel(gbApplication);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    // The fixed size keeps the grid's first column at 32 pixels whatever pixmap is shown.
    imgIcon->setFixedSize(kIconSize, kIconSize);
    // Buddies let each label's mnemonic move focus to its field.
    lblLocation->setBuddy(feLocation);
    lblName->setBuddy(edName);
    lblParameters->setBuddy(edParameters);

    auto *grid = new QGridLayout(gbApplication);
    // The icon spans the location and name rows; the name field spans columns 2 and 3 because its
    // row has no button, and only column 2 stretches when the window widens.
    grid->addWidget(imgIcon, 0, 0, 2, 1, Qt::AlignTop);
    grid->addWidget(lblLocation, 0, 1);
    grid->addWidget(feLocation, 0, 2);
    grid->addWidget(feLocationButton, 0, 3);
    grid->addWidget(lblName, 1, 1);
    grid->addWidget(edName, 1, 2, 1, 2);
    grid->addWidget(lblParameters, 2, 1);
    grid->addWidget(edParameters, 2, 2);
    grid->addWidget(btnParameters, 2, 3);
    grid->setColumnStretch(2, 1);

    btnOk = new QPushButton(this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gbApplication);
    layout->addLayout(buttons);
    resize(460, 170);

    connect(feLocationButton, &QToolButton::clicked, this, &TfrmEditExternal::BrowseLocation);
    connect(btnParameters, &QToolButton::clicked, this, &TfrmEditExternal::btnParametersClick);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    // Texts are applied before registering so the window shows captions at once; the destructor's
    // unregister keeps language changes from reaching a destroyed window.
    ApplyLanguage();
    RegisterLanguageWindow(QStringLiteral("TfrmEditExternal"), this);
}

TfrmEditExternal::~TfrmEditExternal()
{
    UnregisterLanguageWindow(this);
}

void TfrmEditExternal::ApplyLanguage()
{
    setWindowTitle(GetLangText(kLangCaptions, 216, QStringLiteral("Image editor configuration")));
    gbApplication->setTitle(GetLangText(kLangCaptions, 217, QStringLiteral("Application")));
    lblLocation->setText(GetLangText(kLangCaptions, 218, QStringLiteral("Location:")));
    lblName->setText(GetLangText(kLangCaptions, 219, QStringLiteral("Name:")));
    lblParameters->setText(GetLangText(kLangCaptions, 220, QStringLiteral("Parameters:")));
    btnOk->setText(GetLangText(kLangCaptions, 87, QStringLiteral("OK")));
    btnCancel->setText(GetLangText(kLangCaptions, 69, QStringLiteral("Cancel")));
}

bool TfrmEditExternal::PrepareFromFile(const QString &fileName)
{
    const QFileInfo info(fileName);
    // Directories and missing paths return false and leave every field as it was.
    if (!info.isFile()) {
        return false;
    }
    QString location = info.absoluteFilePath();
    QString name = info.fileName();
    QIcon icon = QFileIconProvider().icon(info);
    // The suffix is compared case-sensitively, so only a name ending exactly in ".desktop" is read
    // as an entry.
    if (info.suffix() == u"desktop") {
        const vimbrel::registry::IniFile entry(fileName);
        const QString section = QStringLiteral("Desktop Entry");
        name = entry.readString(section, u"Name", name);
        // First word of Exec, quotes handled by splitCommand: e.g. "editor %U" gives "editor",
        // which is looked up on PATH; when it is not found, the bare name is kept as the location.
        const QString program = QProcess::splitCommand(entry.readString(section, u"Exec")).value(0);
        const QString found = QFileInfo(program).isAbsolute() ? program : QStandardPaths::findExecutable(program);
        location = found.isEmpty() ? program : found;
        const QIcon themed = desktopEntryIcon(entry.readString(section, u"Icon"));
        // The file's own icon from QFileIconProvider stays when the entry's Icon gives nothing.
        if (!themed.isNull()) {
            icon = themed;
        }
    }
    // Parameters are reset to the full-name placeholder whenever a file is prepared, replacing
    // whatever was typed before.
    SetValues(name, location, QStringLiteral(":FullName:"), icon);
    return true;
}

void TfrmEditExternal::SetValues(
    const QString &name, const QString &location, const QString &parameters, const QIcon &icon)
{
    edName->setText(name);
    feLocation->setText(location);
    edParameters->setText(parameters);
    // ShowIcon stores the icon as well as drawing it.
    ShowIcon(icon);
}

QString TfrmEditExternal::Name() const
{
    return edName->text();
}

QString TfrmEditExternal::Location() const
{
    return feLocation->text();
}

QString TfrmEditExternal::Parameters() const
{
    return edParameters->text();
}

void TfrmEditExternal::btnParametersClick()
{
    // Replaces each backslash-n pair of the text with a line break before showing it.
    const QString text = GetLangText(kLangStrings, 26, QString()).replace(QStringLiteral("\\n"), QStringLiteral("\n"));
    vimbrel::skin::showMessage(this, QMessageBox::Information, text);
}

void TfrmEditExternal::BrowseLocation()
{
    // The dialog is titled with the location label and opens at the current location; cancelling
    // returns an empty name and changes nothing.
    const QString chosen
        = QFileDialog::getOpenFileName(this, lblLocation->text(), feLocation->text(), ProgramFileFilter());
    if (!chosen.isEmpty()) {
        PrepareFromFile(chosen);
    }
}

void TfrmEditExternal::ShowIcon(const QIcon &icon)
{
    // Kept in m_icon as well as shown, since the label holds only a 32-pixel rendering.
    m_icon = icon;
    imgIcon->setPixmap(icon.pixmap(kIconSize, kIconSize));
}
