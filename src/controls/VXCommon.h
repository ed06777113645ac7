#pragma once

#include "controls/SkinGlue.h"

#include <QFrame>

namespace vimbrel::controls {

// Base of our own windowed controls that follow the skin: a panel with skin data (section "PANEL"), a bound
// label, DisabledKind [dkBlended], a single sunken border and Color clWindow. Paints its skin section, or Color
// without a skin, through an off-screen picture; subclasses override PaintControl. Main thread.
class TVXSkinedControl : public QFrame {
    Q_OBJECT
public:
    explicit TVXSkinedControl(QWidget *parent = nullptr);
    ~TVXSkinedControl() override;

    skin::SkinData &SkinData() { return m_glue->SkinData(); }
    void SetSkinData(const skin::SkinData &value) { m_glue->SetSkinData(value); }
    skin::BoundLabel &BoundLabel() { return m_glue->BoundLabel(); }
    TsDisabledKind DisabledKind() const { return m_glue->DisabledKind(); }
    void SetDisabledKind(TsDisabledKind value) { m_glue->SetDisabledKind(value); }
    TBorderStyle BorderStyle() const { return m_glue->BorderStyle(); }
    void SetBorderStyle(TBorderStyle value) { m_glue->SetBorderStyle(value); }
    QColor Color() const { return m_glue->Color(); }
    void SetColor(const QColor &value) { m_glue->SetColor(value); }
    SkinGlue &Glue() { return *m_glue; }

protected:
    void paintEvent(QPaintEvent *event) override;
    // Draws the client area into picture (client size, 32 bits); the picture is copied to the screen after.
    virtual void PaintControl(QImage &picture);
    // Fills picture with the skin's background of the control taken from source's top-left, or with Color
    // without a skin.
    void PaintBackground(QImage &picture, QPoint source);

    // Set in the destructor: no painting while the control goes.
    bool m_destroying = false;

private:
    SkinGlue *m_glue;
    bool m_painting = false;
};

} // namespace vimbrel::controls
