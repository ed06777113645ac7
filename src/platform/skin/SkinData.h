#pragma once

#include "platform/skin/Skin.h"

#include <QImage>
#include <QPointer>
#include <QString>

class QWidget;

namespace vimbrel::skin {

class SkinManager;

// One control's skin settings and state: the section it is painted with, its manager, whether its colour
// and font are its own, its colour shift, focus and hover marks, and a cached picture of its skinned
// background. Owned by its control; main thread.
class SkinData {
public:
    // control must outlive the data (the control owns it).
    explicit SkinData(QWidget *control, QString section = QStringLiteral("PANEL"));

    QWidget *control() const { return m_control; }

    // The manager set, else the default manager; null when none exists.
    SkinManager *manager() const;
    void setManager(SkinManager *manager);

    QString section() const { return m_section; }
    void setSection(const QString &section);

    // The section's index while the manager is active and its skin has the section, else kNoSection.
    int skinIndex() const;
    bool isSkinned() const { return skinIndex() != kNoSection; }

    // The control keeps its own colour / font on skin changes.
    bool customColor = false;
    bool customFont = false;
    ColorShift shift;
    bool focused = false;
    bool mouseAbove = false;
    // Set by invalidate and by changes that alter the background; cleared when background() repaints it.
    bool backgroundChanged = true;
    // Set while the control's parent updates; the control repaints when the manager ends the update.
    bool updating = false;

    // Copies the settings (manager, section, custom flags, shift) of other; the control stays.
    void copySettings(const SkinData &other);

    // Marks the background changed and schedules a repaint of the control.
    void invalidate();

    // The state the control's background shows: disabled, hot while focused or under the mouse, else normal.
    int state() const;

    // The control's section painted at its size in state(); null while not skinned. Repainted only when the
    // size, the state or the colour shift changed, or after invalidate().
    const QImage &background();

    // The section's colours with the shift applied; invalid while not skinned.
    QColor color() const;
    QColor textColor(bool hot) const;

private:
    QWidget *m_control;
    QPointer<SkinManager> m_manager;
    QString m_section;
    QImage m_background;
    int m_backgroundState = -1;
    ColorShift m_backgroundShift;
};

} // namespace vimbrel::skin
