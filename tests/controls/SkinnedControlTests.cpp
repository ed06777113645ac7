/*
 * Tests the skinned base control: its defaults, when its border is rebuilt, how its colours switch
 * between skin and own values as a SkinManager turns on and off, how ending a parent update
 * reaches it, how focus is recorded in its skin data, and how its bound label follows it.
 * TVXSkinedControl keeps its skin state in SkinData() and its link to the skin in Glue(). The
 * tests set fields there, then drive manager calls or Qt focus, enable, move and show, and check
 * how the control reacts.
 */
#include "controls/VXCommon.h"
#include "controls/aceCommon.h"
#include "platform/skin/Colors.h"

#include <QApplication>
#include <QLabel>
#include <gtest/gtest.h>

using namespace vimbrel::controls;
using vimbrel::skin::SkinCommand;
using vimbrel::skin::SkinManager;

TEST(SkinnedControl, NewControlStartsWithItsDefaults)
{
    TVXSkinedControl control;
    EXPECT_EQ(control.Color(), vimbrel::skin::fromBgr(vimbrel::skin::clWindow));
    EXPECT_EQ(control.BorderStyle(), bsSingle);
    EXPECT_EQ(control.frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(control.DisabledKind(), TsDisabledKind(dkBlended));
    EXPECT_EQ(control.SkinData().section(), QStringLiteral("PANEL"));
    EXPECT_EQ(control.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(control.BoundLabel().isActive());

    // The list base starts in the same PANEL section.
    TacSkinedControl listBase;
    EXPECT_EQ(listBase.SkinData().section(), QStringLiteral("PANEL"));
}

TEST(SkinnedControl, BorderIsRebuiltOnlyOnAChange)
{
    TVXSkinedControl control;
    // Rebuilds are measured from the count after construction.
    const int rebuilds = control.Glue().BorderRebuilds();
    // Setting the style it already has, bsSingle by default, must not rebuild.
    control.SetBorderStyle(bsSingle);
    EXPECT_EQ(control.Glue().BorderRebuilds(), rebuilds);
    control.SetBorderStyle(bsNone);
    EXPECT_EQ(control.Glue().BorderRebuilds(), rebuilds + 1);
    // With no border the frame takes no space, so the contents fill the whole control.
    EXPECT_EQ(control.frameWidth(), 0);
    EXPECT_EQ(control.contentsRect(), control.rect());
}

TEST(SkinnedControl, ColoursFollowTheSkinUnlessTheControlKeepsItsOwn)
{
    struct Case {
        bool customColor;
        bool customFont;
    };
    // Cases: follow the skin for both, keep the own colour, keep the own font colour.
    for (const Case c : { Case { false, false }, Case { true, false }, Case { false, true } }) {
        SCOPED_TRACE(testing::Message() << "customColor " << c.customColor << " customFont " << c.customFont);
        SkinManager manager;
        TVXSkinedControl control;
        control.SkinData().customColor = c.customColor;
        control.SkinData().customFont = c.customFont;
        const QColor ownColor(0x12, 0x34, 0x56);
        const QColor ownFont(0xab, 0xcd, 0xef);
        control.SetColor(ownColor);
        control.Glue().SetFontColor(ownFont);

        // Activating and refreshing the manager replaces each colour not marked custom with the
        // PANEL section colours.
        manager.setActive(true);
        manager.refresh();
        EXPECT_EQ(control.Color(), c.customColor ? ownColor : manager.sectionColor(u"PANEL"));
        EXPECT_EQ(control.Glue().FontColor(), c.customFont ? ownFont : manager.sectionTextColor(u"PANEL", false));

        // Deactivating falls back to the window and window-text colours, still leaving custom ones
        // alone.
        manager.setActive(false);
        EXPECT_EQ(control.Color(), c.customColor ? ownColor : vimbrel::skin::fromBgr(vimbrel::skin::clWindow));
        EXPECT_EQ(
            control.Glue().FontColor(), c.customFont ? ownFont : vimbrel::skin::fromBgr(vimbrel::skin::clWindowText));
    }
}

TEST(SkinnedControl, ParentUpdateEndRepaintsOnlyAControlThatWasUpdating)
{
    SkinManager manager;
    QWidget parent;
    auto *control = new TVXSkinedControl(&parent);
    QWidget elsewhere;
    int handled = 0;
    // Counts only the ParentUpdateEnded commands the control actually handles.
    QObject::connect(&control->Glue(), &SkinGlue::skinCommandHandled,
        [&](SkinCommand command) { handled += command == SkinCommand::ParentUpdateEnded; });

    // A control that is not updating ignores the end of its parent's update.
    manager.endParentUpdate(&parent);
    EXPECT_EQ(handled, 0); // not updating
    control->SkinData().updating = true;
    // An end for an unrelated widget leaves the flag set.
    manager.endParentUpdate(&elsewhere);
    EXPECT_TRUE(control->SkinData().updating);
    // Ending the real parent's update clears the flag and handles the command once.
    manager.endParentUpdate(&parent);
    EXPECT_FALSE(control->SkinData().updating);
    EXPECT_EQ(handled, 1);
}

TEST(SkinnedControl, FocusMarksTheSkinData)
{
    QWidget window;
    auto *control = new TVXSkinedControl(&window);
    control->setFocusPolicy(Qt::StrongFocus);
    auto *other = new TVXSkinedControl(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // The window is made active so that setFocus changes focus while the test runs.
    QApplication::setActiveWindow(&window);
    other->setFocus();
    control->SkinData().mouseAbove = true;
    // Gaining focus sets focused and clears mouseAbove.
    control->setFocus();
    EXPECT_TRUE(control->SkinData().focused);
    EXPECT_FALSE(control->SkinData().mouseAbove);
    other->setFocus();
    EXPECT_FALSE(control->SkinData().focused);
}

TEST(SkinnedControl, BoundLabelFollowsVisibilityAndBlendedDisabling)
{
    struct Case {
        TsDisabledKind kind;
        bool labelEnabledWhileDisabled;
    };
    // Only a purely grayed control leaves its label enabled; any kind including dkBlended disables
    // the label along with the control.
    for (const Case c : { Case { dkBlended, false }, Case { dkGrayed, true }, Case { dkBlended | dkGrayed, false } }) {
        QWidget parent;
        auto *control = new TVXSkinedControl(&parent);
        // The control sits at x 120, leaving room for the label on its left.
        control->setGeometry(120, 10, 100, 24);
        control->BoundLabel().setCaption(QStringLiteral("Date:"));
        control->BoundLabel().setActive(true);
        control->SetDisabledKind(c.kind);
        parent.show();
        QLabel *label = control->BoundLabel().label();
        ASSERT_NE(label, nullptr);

        control->setEnabled(false);
        EXPECT_EQ(label->isEnabled(), c.labelEnabledWhileDisabled);
        control->setEnabled(true);
        EXPECT_TRUE(label->isEnabled());

        control->move(150, 40);
        // The label ends one pixel plus the indent left of the control; with an indent of 4 its
        // right edge is 150 - 1 - 4 = 145.
        EXPECT_EQ(label->geometry().right(), 150 - 1 - control->BoundLabel().indent());
        // Hiding and showing the control hide and show the label with it.
        control->hide();
        EXPECT_TRUE(label->isHidden());
        control->show();
        EXPECT_FALSE(label->isHidden());
    }
}
