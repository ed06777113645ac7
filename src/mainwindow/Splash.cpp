/*
 * Draws the splash picture in code, lays labels over it, and at construction chooses and loads the
 * interface language. FormCreate stores the chosen folder and file both in the window and in the
 * global LanguagesPath and LanguageFile, loads the file and relabels the window. SetLoadStatus
 * then reports each start-up step through the status label and the LoadStatusChanged signal.
 */
#include "mainwindow/Splash.h"

#include "core/Helpers.h"
#include "core/Language.h"
#include "mainwindow/StartupLanguage.h"
#include "platform/registry/Registry.h"
#include "platform/skin/SkinManager.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QScreen>

namespace {

constexpr int kWidth = 512;
constexpr int kHeight = 256;

const LangTextTable kTexts {
    { kLangCaptions, 107, QStringLiteral("Version:") },
};

// The splash picture, drawn here: a dark plate with the product name and a stack of three photo frames.
QPixmap splashPicture()
{
    QPixmap picture(kWidth, kHeight);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient background(0, 0, 0, kHeight);
    background.setColorAt(0.0, QColor(58, 60, 66));
    background.setColorAt(1.0, QColor(24, 25, 28));
    p.fillRect(picture.rect(), background);
    // A faint glow centred behind the frames, fading to full transparency at radius 220.
    QRadialGradient glow(QPointF(380, 90), 220);
    glow.setColorAt(0.0, QColor(90, 130, 190, 90));
    glow.setColorAt(1.0, QColor(90, 130, 190, 0));
    p.fillRect(picture.rect(), glow);

    const QColor frames[] = { QColor(120, 150, 190), QColor(170, 190, 120), QColor(210, 160, 100) };
    for (int i = 0; i < 3; ++i) {
        p.save();
        // Each frame sits 8 right and 4 up from the previous one and is turned 12 degrees further:
        // the first at (390,110) and -14 degrees, the last at (406,102) and +10.
        p.translate(390 + i * 8, 110 - i * 4);
        p.rotate(-14 + i * 12);
        const QRectF outer(-52, -40, 104, 80);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 90));
        // The shadow is the same rounded rectangle shifted by (3,4) and drawn first, so the frame
        // covers all but its lower right edge.
        p.drawRoundedRect(outer.translated(3, 4), 4, 4);
        p.setBrush(QColor(238, 238, 232));
        p.drawRoundedRect(outer, 4, 4);
        QLinearGradient photo(0, -34, 0, 34);
        photo.setColorAt(0.0, frames[i].lighter(130));
        photo.setColorAt(1.0, frames[i].darker(160));
        p.setBrush(photo);
        // The photo fills the frame minus a 6-pixel border.
        p.drawRect(outer.adjusted(6, 6, -6, -6));
        p.restore();
    }

    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(54);
    title.setBold(true);
    p.setFont(title);
    p.setPen(QColor(236, 238, 242));
    p.drawText(QRect(32, 48, 320, 70), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Vimbrel"));
    QFont subtitle(QStringLiteral("DejaVu Sans"));
    subtitle.setPixelSize(15);
    p.setFont(subtitle);
    p.setPen(QColor(160, 170, 185));
    p.drawText(QRect(36, 118, 320, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Photo manager"));
    p.setPen(QColor(90, 95, 105));
    // The -1 adjustment keeps the 1-pixel border inside the 512x256 picture.
    p.drawRect(picture.rect().adjusted(0, 0, -1, -1));
    return picture;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QRect &geometry, const QColor &color)
{
    // Only WindowText is changed in the label's own palette, so the colour applies to this label
    // alone.
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

TfrmSplash::TfrmSplash(QWidget *parent, vimbrel::registry::Registry *registry, int primaryLanguage)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Splash Screen"));
    setFixedSize(kWidth, kHeight);

    imgSplash = new QLabel(this);
    imgSplash->setObjectName(QStringLiteral("imgSplash"));
    imgSplash->setGeometry(0, 0, kWidth, kHeight);
    imgSplash->setPixmap(splashPicture());
    const QColor light(200, 205, 212);
    // Version caption and number share the row at y 196; the status line sits below, in a dimmer
    // colour.
    lblI1 = makeLabel(this, "lblI1", QRect(36, 196, 70, 18), light);
    lblI1->setText(QStringLiteral("Version:"));
    lblVersion = makeLabel(this, "lblVersion", QRect(106, 196, 80, 18), light);
    lblLoadStatus = makeLabel(this, "lblLoadStatus", QRect(36, 220, 440, 18), QColor(150, 160, 175));

    smDark = new vimbrel::skin::SkinManager(this);
    smDark->setObjectName(QStringLiteral("smDark"));
    smDark->setActive(true);

    // Without a registry, a local Registry serves FormCreate and is destroyed when the block ends;
    // FormCreate uses either one only during the call.
    if (registry) {
        FormCreate(*registry, primaryLanguage);
    } else {
        vimbrel::registry::Registry settings;
        FormCreate(settings, primaryLanguage);
    }

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Centred in the primary screen's available area; with no screen the window keeps its
        // default place.
        move(area.center() - QPoint(kWidth / 2, kHeight / 2));
    }
}

TfrmSplash::~TfrmSplash() = default;

void TfrmSplash::FormCreate(vimbrel::registry::Registry &registry, int primaryLanguage)
{
    lblVersion->setText(QString::fromLatin1(kProgramVersion));
    // Any negative id asks the system for its primary language.
    if (primaryLanguage < 0) {
        primaryLanguage = vimbrel::mainwindow::SystemPrimaryLanguage();
    }
    const auto choice = vimbrel::mainwindow::ChooseStartupLanguage(
        registry, QCoreApplication::applicationDirPath() + QLatin1Char('/'), primaryLanguage);
    m_languageFolder = choice.folder;
    m_languageFile = choice.file;
    ::LanguagesPath = choice.folder;
    ::LanguageFile = choice.file;
    // Loading before ApplyLanguage means the caption is looked up in the newly loaded file.
    LoadLanguage(choice.path());
    ApplyLanguage();
}

void TfrmSplash::ApplyLanguage()
{
    lblI1->setText(GetLangText(kLangCaptions, 107, QStringLiteral("Version:")));
}

void TfrmSplash::SetLoadStatus(const QString &text)
{
    lblLoadStatus->setText(text);
    // Repainting at once lets the step show while start-up keeps the main thread busy; a hidden
    // window skips it, and the signal is sent either way.
    if (isVisible()) {
        lblLoadStatus->repaint();
    }
    emit LoadStatusChanged(text);
}
