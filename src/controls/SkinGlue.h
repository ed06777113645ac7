#pragma once

#include "platform/skin/BoundLabel.h"
#include "platform/skin/SkinData.h"
#include "platform/skin/SkinManager.h"

#include <QColor>
#include <QFlags>
#include <QLabel>
#include <QObject>
#include <QPointer>

class QFrame;

namespace vimbrel::controls {

// How a disabled control is drawn; with dkBlended its bound label is disabled along with it.
enum TsDisabledKindFlag : unsigned { dkBlended = 1, dkGrayed = 2 };
using TsDisabledKind = QFlags<TsDisabledKindFlag>;

enum TBorderStyle { bsNone, bsSingle };

// The glue that lets one of our own controls follow the skin: its skin data and bound label, its Color and font
// colour on skin changes, the skin data's focus marks, its border, and the bound label's place, visibility and
// enabled state. Watches the control's events through an event filter and hears the skin manager's commands.
// Owned by its control (a QObject child); main thread.
class SkinGlue : public QObject {
    Q_OBJECT
public:
    // control must be the glue's parent; section is the skin section the control is painted with.
    explicit SkinGlue(QFrame *control, const QString &section = QStringLiteral("PANEL"));
    ~SkinGlue() override;

    skin::SkinData &SkinData() { return m_skinData; }
    const skin::SkinData &SkinData() const { return m_skinData; }
    // Copies the settings of other into the owned skin data, which is never replaced.
    void SetSkinData(const skin::SkinData &other);

    skin::BoundLabel &BoundLabel() { return m_boundLabel; }

    TsDisabledKind DisabledKind() const { return m_disabledKind; }
    void SetDisabledKind(TsDisabledKind value);

    TBorderStyle BorderStyle() const { return m_borderStyle; }
    // bsSingle gives the sunken client edge, bsNone no frame at all.
    void SetBorderStyle(TBorderStyle value);

    // The control's background colour when it paints without a skin; clWindow for a new control.
    QColor Color() const { return m_color; }
    void SetColor(const QColor &value);
    QColor FontColor() const;
    void SetFontColor(const QColor &value);

    // The section is in the active skin of the control's manager.
    bool IsSkinned() const { return m_skinData.isSkinned(); }
    skin::SkinManager *Manager() const { return m_skinData.manager(); }

    // Counts the times the border was rebuilt (a changed BorderStyle), for tests and repaint decisions.
    int BorderRebuilds() const { return m_borderRebuilds; }

signals:
    // After the glue acted on a command of the control's skin manager.
    void skinCommandHandled(vimbrel::skin::SkinCommand command);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void ConnectManager();
    void HandleCommand(skin::SkinCommand command, QWidget *scope);
    void ApplyBorder();
    void PlaceLabel();

    QFrame *m_control;
    skin::SkinData m_skinData;
    skin::BoundLabel m_boundLabel;
    TsDisabledKind m_disabledKind = dkBlended;
    TBorderStyle m_borderStyle = bsSingle;
    QColor m_color;
    QPointer<skin::SkinManager> m_connectedManager;
    QMetaObject::Connection m_commandConnection;
    int m_borderRebuilds = 0;
};

} // namespace vimbrel::controls

Q_DECLARE_OPERATORS_FOR_FLAGS(vimbrel::controls::TsDisabledKind)
