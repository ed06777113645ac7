/*
 * Keeps one control's skin settings together with a cached image of its skinned background.
 * Setters that change the look call invalidate, which sets backgroundChanged and schedules a
 * repaint of the control. background() repaints the image through the manager only when that flag,
 * the size, the state or the shift differ from the last paint. Lookups go through manager(), which
 * falls back to the default manager, and the colour queries return invalid colours while the
 * section is missing.
 */
#include "platform/skin/SkinData.h"

#include "platform/skin/Colors.h"
#include "platform/skin/SkinManager.h"

#include <QPainter>
#include <QWidget>

namespace vimbrel::skin {

SkinData::SkinData(QWidget *control, QString section)
    : m_control(control)
    , m_section(std::move(section))
{
}

SkinManager *SkinData::manager() const
{
    // m_manager is a QPointer, so a destroyed manager reads as null here and the default manager
    // takes over.
    return m_manager ? m_manager.data() : SkinManager::defaultManager();
}

void SkinData::setManager(SkinManager *manager)
{
    m_manager = manager;
    invalidate();
}

void SkinData::setSection(const QString &section)
{
    // Setting the same name skips invalidate and its repaint.
    if (section != m_section) {
        m_section = section;
        invalidate();
    }
}

int SkinData::skinIndex() const
{
    const SkinManager *current = manager();
    return current ? current->sectionIndex(m_section) : kNoSection;
}

void SkinData::copySettings(const SkinData &other)
{
    m_manager = other.m_manager;
    m_section = other.m_section;
    customColor = other.customColor;
    customFont = other.customFont;
    shift = other.shift;
    invalidate();
}

void SkinData::invalidate()
{
    backgroundChanged = true;
    if (m_control) {
        m_control->update();
    }
}

int SkinData::state() const
{
    if (m_control && !m_control->isEnabled()) {
        return StateDisabled;
    }
    // Focus counts as hot. The pressed states are never returned here.
    return focused || mouseAbove ? StateHot : StateNormal;
}

const QImage &SkinData::background()
{
    const int index = skinIndex();
    if (index == kNoSection || !m_control) {
        m_background = QImage();
        return m_background;
    }
    const int current = state();
    // The shift is compared field by field, and a size change alone forces a repaint.
    const bool same = !backgroundChanged && m_background.size() == m_control->size() && m_backgroundState == current
        && m_backgroundShift.hue == shift.hue && m_backgroundShift.saturation == shift.saturation;
    if (same) {
        return m_background;
    }
    m_background = QImage(m_control->size(), QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so the window colour shows through wherever a
    // section paints nothing.
    m_background.fill(m_control->palette().color(QPalette::Window));
    // A zero-size control gives a null image. Painting is skipped, but the state is still
    // recorded, so a later call at the same size returns at once.
    if (!m_background.isNull()) {
        QPainter painter(&m_background);
        manager()->paintSection(painter, index, m_background.rect(), current, shift);
    }
    m_backgroundState = current;
    m_backgroundShift = shift;
    backgroundChanged = false;
    return m_background;
}

QColor SkinData::color() const
{
    const int index = skinIndex();
    if (index == kNoSection) {
        return {};
    }
    const QColor base = manager()->skin().section(index).color;
    return shift.isNull() ? base : shiftHueSaturation(base, shift.hue, shift.saturation);
}

QColor SkinData::textColor(bool hot) const
{
    const int index = skinIndex();
    if (index == kNoSection) {
        return {};
    }
    return manager()->sectionTextColor(index, hot);
}

} // namespace vimbrel::skin
