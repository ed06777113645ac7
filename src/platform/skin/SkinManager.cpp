/*
 * Keeps a process-wide list of live managers so that controls without a manager of their own can
 * find the newest one. Every skin query checks the active flag, so an inactive manager answers "no
 * skin". Switching the flag swaps the application's style, palette and style sheet, then sends a
 * command. While a show animation is chosen, an application-wide event filter adds a
 * ShowAnimationOverlay to ordinary top-level windows as they are shown.
 */
#include "platform/skin/SkinManager.h"

#include "platform/skin/DarkStyle.h"
#include "platform/skin/ShowAnimationOverlay.h"
#include "platform/skin/Theme.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace vimbrel::skin {

namespace {

std::vector<SkinManager *> &liveManagers()
{
    // A function-local static, so the list exists before the first manager registers, whatever the
    // order of static initialisation.
    static std::vector<SkinManager *> managers;
    return managers;
}

QApplication *widgetApplication()
{
    // Null when the application is a plain QCoreApplication or none exists, so the theme and
    // repaint code quietly skip widget work.
    return qobject_cast<QApplication *>(QCoreApplication::instance());
}

bool wantsShowAnimation(const QWidget *widget)
{
    // A direct-child overlay that already exists means an animation is running, so showing the
    // window again adds no second overlay.
    if (!widget->isWindow() || widget->findChild<ShowAnimationOverlay *>(QString(), Qt::FindDirectChildrenOnly)) {
        return false;
    }
    // Splash-like frameless windows and full-screen views report progress or show pictures at once.
    const Qt::WindowType type = widget->windowType();
    return (type == Qt::Window || type == Qt::Dialog) && !widget->testAttribute(Qt::WA_DontShowOnScreen)
        && !(widget->windowFlags() & Qt::FramelessWindowHint) && !widget->isFullScreen();
}

} // namespace

SkinManager::SkinManager(QObject *parent)
    : QObject(parent)
{
    liveManagers().push_back(this);
}

SkinManager::~SkinManager()
{
    auto &managers = liveManagers();
    // Erase-remove drops this pointer, so a destroyed manager can never come back from
    // defaultManager.
    managers.erase(std::remove(managers.begin(), managers.end(), this), managers.end());
}

SkinManager *SkinManager::defaultManager()
{
    const auto &managers = liveManagers();
    // back() is the newest registration still alive: with managers A then B created, B is returned
    // until it is destroyed, then A again.
    return managers.empty() ? nullptr : managers.back();
}

void SkinManager::setActive(bool active)
{
    if (active == m_active) {
        return;
    }
    m_active = active;
    if (active) {
        // The theme goes in before the command is sent, so controls reacting to NewSkin already
        // see the dark palette and style.
        applyTheme();
        send(SkinCommand::NewSkin, nullptr);
    } else {
        removeTheme();
        send(SkinCommand::SkinRemoved, nullptr);
    }
}

void SkinManager::refresh()
{
    send(SkinCommand::Refresh, nullptr);
    if (widgetApplication()) {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            window->update();
        }
    }
}

void SkinManager::endParentUpdate(QWidget *parent)
{
    send(SkinCommand::ParentUpdateEnded, parent);
}

void SkinManager::send(SkinCommand value, QWidget *scope)
{
    emit command(value, scope);
    switch (value) {
    case SkinCommand::NewSkin:
        emit skinApplied();
        break;
    case SkinCommand::SkinRemoved:
        emit skinRemoved();
        break;
    case SkinCommand::Refresh:
        emit refreshed();
        break;
    case SkinCommand::ParentUpdateEnded:
        emit parentUpdateEnded(scope);
        break;
    }
}

void SkinManager::applyTheme()
{
    installFontSubstitutions();
    QApplication *app = widgetApplication();
    if (!app) {
        return;
    }
    QApplication::setStyle(new DarkStyle);
    // The palette is set after the style because setStyle puts the application palette back to its
    // defaults.
    QApplication::setPalette(darkPalette());
    app->setStyleSheet(darkStyleSheet());
}

void SkinManager::removeTheme()
{
    QApplication *app = widgetApplication();
    if (!app) {
        return;
    }
    app->setStyleSheet(QString());
    if (QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"))) {
        QApplication::setStyle(fusion);
    }
    QApplication::setPalette(QApplication::style()->standardPalette());
}

int SkinManager::sectionIndex(QStringView name) const
{
    return m_active ? skin().sectionIndex(name) : kNoSection;
}

bool SkinManager::paintSection(
    QPainter &painter, QStringView name, const QRect &rect, int state, ColorShift shift) const
{
    if (!m_active) {
        return false;
    }
    // An unknown name falls back to the PANEL section, so a control asking for a section the skin
    // lacks still gets a background.
    int index = skin().sectionIndex(name);
    if (index == kNoSection) {
        index = skin().sectionIndex(u"PANEL");
    }
    skin().paintSection(painter, index, rect, state, shift);
    return true;
}

bool SkinManager::paintSection(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift) const
{
    if (!m_active || index < 0 || index >= skin().sectionCount()) {
        return false;
    }
    skin().paintSection(painter, index, rect, state, shift);
    return true;
}

QColor SkinManager::sectionColor(QStringView name) const
{
    const int index = sectionIndex(name);
    return index == kNoSection ? QColor() : skin().section(index).color;
}

QColor SkinManager::sectionTextColor(QStringView name, bool hot) const
{
    return sectionTextColor(sectionIndex(name), hot);
}

QColor SkinManager::sectionTextColor(int index, bool hot) const
{
    if (!m_active || index < 0 || index >= skin().sectionCount()) {
        return {};
    }
    return skin().textColor(index, hot ? StateHot : StateNormal);
}

int SkinManager::glyphIndex(QStringView name) const
{
    return m_active ? skin().glyphIndex(name) : kNoSection;
}

QSize SkinManager::glyphSize(int index, QSize fallback) const
{
    const QSize size = m_active ? skin().glyphSize(index) : QSize();
    // An inactive manager yields an empty size and therefore the fallback, which is 12x12 by
    // default.
    return size.isEmpty() ? fallback : size;
}

bool SkinManager::drawGlyph(QPainter &painter, int index, const QRect &rect, int state, ColorShift shift) const
{
    if (!m_active || skin().glyphSize(index).isEmpty()) {
        return false;
    }
    skin().drawGlyph(painter, index, rect, state, shift);
    return true;
}

QSize SkinManager::closeGlyphSize() const
{
    return m_active ? skin().closeGlyphSize() : QSize();
}

bool SkinManager::drawCloseGlyph(QPainter &painter, const QRect &rect, int state) const
{
    if (!m_active) {
        return false;
    }
    skin().drawCloseGlyph(painter, rect, state);
    return true;
}

void SkinManager::setShowAnimation(ShowAnimation mode)
{
    if (mode == m_showAnimation) {
        return;
    }
    QCoreApplication *app = QCoreApplication::instance();
    // The filter is installed only when leaving None and removed only when entering None, so
    // switching between Aero and Fading keeps the one filter.
    if (app && m_showAnimation == ShowAnimation::None) {
        app->installEventFilter(this);
    } else if (app && mode == ShowAnimation::None) {
        app->removeEventFilter(this);
    }
    m_showAnimation = mode;
}

bool SkinManager::eventFilter(QObject *watched, QEvent *event)
{
    // Only non-spontaneous Show events count: those Qt sends from show() itself, not the window
    // system's re-shows, such as after un-minimising.
    if (event->type() == QEvent::Show && !event->spontaneous() && m_showAnimation != ShowAnimation::None
        && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (wantsShowAnimation(widget)) {
            new ShowAnimationOverlay(widget, m_showAnimation);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace vimbrel::skin
