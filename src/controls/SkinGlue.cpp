/*
 * Ties a QFrame control to the skin system. The constructor installs an event filter on the
 * control, applies the border and connects to the skin data's manager. Control events update the
 * skin data's focus marks, invalidate it, and move or enable the bound label. Manager commands
 * recolour the control unless the skin data marks colour or font as custom. ConnectManager runs
 * again on SetSkinData and on every Show, since the manager can change after construction.
 */
#include "controls/SkinGlue.h"

#include "platform/skin/Colors.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>

namespace vimbrel::controls {

SkinGlue::SkinGlue(QFrame *control, const QString &section)
    : QObject(control)
    , m_control(control)
    , m_skinData(control, section)
    , m_boundLabel(control)
    , m_color(skin::fromBgr(skin::clWindow))
{
    control->installEventFilter(this);
    ApplyBorder();
    ConnectManager();
}

SkinGlue::~SkinGlue()
{
    m_control->removeEventFilter(this);
}

void SkinGlue::SetSkinData(const skin::SkinData &other)
{
    m_skinData.copySettings(other);
    ConnectManager();
}

void SkinGlue::SetDisabledKind(TsDisabledKind value)
{
    if (value != m_disabledKind) {
        m_disabledKind = value;
        // The disabled look is drawn from the skin data, so invalidating it is all a change needs.
        m_skinData.invalidate();
    }
}

void SkinGlue::SetBorderStyle(TBorderStyle value)
{
    if (value != m_borderStyle) {
        m_borderStyle = value;
        ApplyBorder();
    }
}

void SkinGlue::ApplyBorder()
{
    m_control->setFrameStyle(m_borderStyle == bsSingle ? QFrame::StyledPanel | QFrame::Sunken : QFrame::NoFrame);
    // Counts every call, the constructor's included, so a new glue reports 1.
    ++m_borderRebuilds;
    m_skinData.invalidate();
}

void SkinGlue::SetColor(const QColor &value)
{
    if (value != m_color) {
        m_color = value;
        // Only a repaint is needed; painting reads m_color.
        m_control->update();
    }
}

QColor SkinGlue::FontColor() const
{
    return m_control->palette().color(QPalette::WindowText);
}

void SkinGlue::SetFontColor(const QColor &value)
{
    QPalette palette = m_control->palette();
    palette.setColor(QPalette::WindowText, value);
    // Both text roles are set, but FontColor reads back WindowText only.
    palette.setColor(QPalette::Text, value);
    m_control->setPalette(palette);
}

void SkinGlue::ConnectManager()
{
    skin::SkinManager *manager = m_skinData.manager();
    // Skipped while the same manager is connected; a destroyed manager nulls m_connectedManager,
    // so a new one reconnects.
    if (manager == m_connectedManager && m_commandConnection) {
        return;
    }
    // Drops the old connection first so commands from a previous manager stop arriving.
    disconnect(m_commandConnection);
    m_connectedManager = manager;
    if (manager) {
        m_commandConnection = connect(manager, &skin::SkinManager::command, this, &SkinGlue::HandleCommand);
    }
}

void SkinGlue::HandleCommand(skin::SkinCommand command, QWidget *scope)
{
    using skin::SkinCommand;
    switch (command) {
    case SkinCommand::NewSkin:
    case SkinCommand::Refresh:
        m_skinData.invalidate();
        // Skin colours apply only while the section is skinned and the property is not marked
        // custom; otherwise the control just repaints.
        if (IsSkinned()) {
            if (!m_skinData.customColor) {
                SetColor(m_skinData.color());
            }
            if (!m_skinData.customFont) {
                SetFontColor(m_skinData.textColor(false));
            }
        }
        m_control->update();
        break;
    case SkinCommand::SkinRemoved:
        // Non-custom colours go back to the system window colours.
        if (!m_skinData.customColor) {
            SetColor(skin::fromBgr(skin::clWindow));
        }
        if (!m_skinData.customFont) {
            SetFontColor(skin::fromBgr(skin::clWindowText));
        }
        m_skinData.invalidate();
        break;
    case SkinCommand::ParentUpdateEnded:
        // A null scope ends updates for every waiting control; otherwise only for those inside
        // scope. Ignored commands return without emitting skinCommandHandled.
        if (!m_skinData.updating || (scope && !scope->isAncestorOf(m_control))) {
            return;
        }
        m_skinData.updating = false;
        m_control->update();
        break;
    }
    emit skinCommandHandled(command);
}

void SkinGlue::PlaceLabel()
{
    if (m_boundLabel.isActive()) {
        m_boundLabel.place();
    }
}

bool SkinGlue::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_control) {
        return false;
    }
    // Focus marks follow the control whether or not a skin is on, so a skin applied later starts right.
    switch (event->type()) {
    case QEvent::FocusIn:
        // Gaining or losing focus clears mouseAbove and flags the background for redraw.
        m_skinData.focused = true;
        m_skinData.mouseAbove = false;
        m_skinData.backgroundChanged = true;
        break;
    case QEvent::FocusOut:
        m_skinData.focused = false;
        m_skinData.mouseAbove = false;
        m_skinData.backgroundChanged = true;
        break;
    case QEvent::FontChange:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        m_skinData.invalidate();
        break;
    case QEvent::EnabledChange:
        m_skinData.invalidate();
        // A blended disabled control keeps its caption disabled too.
        m_boundLabel.setEnabled(m_control->isEnabled() || !(m_disabledKind & dkBlended));
        PlaceLabel();
        break;
    case QEvent::Show:
        ConnectManager();
        PlaceLabel();
        break;
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        PlaceLabel();
        break;
    case QEvent::LayoutDirectionChange:
        m_boundLabel.setLayoutDirection(m_control->layoutDirection());
        break;
    default:
        break;
    }
    // Never consumes an event, so the control still receives everything it is sent.
    return false;
}

} // namespace vimbrel::controls
