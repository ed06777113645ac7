/*
 * These tests check that the filter panel's frames (stars, albums, people and name mask) turn into
 * a TFilterSettings and that a TFileFilter built from it passes or rejects records. The "Use
 * Filter" check box enables the frames, and clearing it resets the settings to their defaults. A
 * Page builds the panel in a shown widget and fills the album and people trees the way the main
 * window would; record builds the file infos that are tested. Changing a choice requests a
 * refilter, and the name box waits on a 500 ms timer before doing so. Node toggling, editing and
 * frame folding are checked through real mouse and key events.
 */
#include "catalogue/ImageFileInfo.h"
#include "catalogue/workers/FileFilter.h"
#include "controls/FrameBar.h"
#include "mainwindow/AlbumTree.h"
#include "mainwindow/filters/FilterFrames.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// The check box and host are given to the layout, which makes page their parent. The panel gets
// both and is owned by the unique_ptr.
struct Page {
    Page()
    {
        page.resize(260, 700);
        auto *layout = new QVBoxLayout(&page);
        layout->addWidget(useFilter);
        layout->addWidget(host, 1);
        panel = std::make_unique<TFilterPanel>(host, useFilter);
        // The album tree's twin as the album tree fills it: every node holds its album id.
        for (const auto &[name, id] :
            { std::pair { "Family", 3 }, std::pair { "Travel", 7 }, std::pair { "No Albums", 0 } }) {
            // Ids 3, 7 and 0 sit at indexes 0, 1 and 2, so choosing indexes 1 and 2 yields the
            // albums {7, 0}.
            panel->frCategory->tvCategories->AddNode(QString::fromLatin1(name))->setData(0, kAlbumIdRole, id);
        }
        for (const char *name : { "Anna", "Ben", "Carl" }) {
            // People nodes carry no id; the filter uses their indexes.
            panel->frPeople->tvPeople->AddNode(QString::fromLatin1(name));
        }
        page.show();
    }
    void use(bool on)
    {
        // click() toggles, so it is only called when the state differs; that makes exactly one
        // change.
        if (useFilter->isChecked() != on) {
            useFilter->click();
        }
    }
    // Sets the check state directly, without a mouse event.
    static void choose(TChoiceTree *tree, int index) { tree->topLevelItem(index)->setCheckState(0, Qt::Checked); }
    QWidget page;
    QCheckBox *useFilter = new QCheckBox(QStringLiteral("Use Filter"));
    QWidget *host = new QWidget;
    std::unique_ptr<TFilterPanel> panel;
};

std::unique_ptr<TImageFileInfo> record(
    const char *name, int rating, int album, std::vector<int> people, bool folder = false)
{
    auto info = std::make_unique<TImageFileInfo>();
    info->FileName = QString::fromLatin1(name);
    info->SetRating(rating);
    info->CategoryID = album;
    info->IsFolder = folder ? 1 : 0;
    for (int person : people) {
        // Each person entry gets the given id and an empty second value.
        info->People.push_back({ person, {} });
    }
    return info;
}

} // namespace

TEST(FilterFrames, TheFramesCombineOrWithinOneAndAcrossThem)
{
    Page page;
    QSignalSpy refilter(page.panel.get(), &TFilterPanel::RefilterRequested);
    EXPECT_FALSE(page.panel->frRating->tvStars->isEnabled());
    page.use(true);
    // Turning the filter on requests one refilter.
    EXPECT_EQ(refilter.count(), 1);
    EXPECT_TRUE(UseFilter.load());
    EXPECT_TRUE(page.panel->frRating->tvStars->isEnabled());

    Page::choose(page.panel->frRating->tvStars, 0);
    // Star indexes 0 and 5 set bits 0 and 5, giving 0b100001.
    Page::choose(page.panel->frRating->tvStars, 5);
    Page::choose(page.panel->frCategory->tvCategories, 1);
    Page::choose(page.panel->frCategory->tvCategories, 2);
    Page::choose(page.panel->frPeople->tvPeople, 0);
    Page::choose(page.panel->frPeople->tvPeople, 2);
    // One request from turning the filter on plus six from the choices makes 7.
    EXPECT_EQ(refilter.count(), 7);
    page.panel->frName->edName->setText(QStringLiteral("Im"));

    const TFilterSettings settings = page.panel->Settings();
    EXPECT_EQ(settings.FilterRatingMask, 0b100001u);
    EXPECT_EQ(settings.FilterAlbums, (std::vector<int> { 7, 0 }));
    EXPECT_EQ(settings.FilterPeopleIndexes, (std::vector<int> { 0, 2 }));
    // The typed text is wrapped in asterisks; per the cases below, it matches regardless of letter
    // case.
    EXPECT_EQ(settings.FilterNameMask, "*Im*");

    struct Case {
        std::unique_ptr<TImageFileInfo> info;
        bool passes;
    };
    Case cases[] = {
        { record("img_1.jpg", 5, 7, { 2 }), true },
        { record("IMG_2.jpg", 0, 0, { 0, 1 }), true }, // letter case aside; either person
        { record("img_3.jpg", 3, 7, { 2 }), false }, // rating not chosen
        { record("img_4.jpg", 5, 3, { 2 }), false }, // album not chosen
        { record("img_5.jpg", 5, 7, { 1 }), false }, // nobody chosen on it
        { record("photo.jpg", 5, 7, { 2 }), false }, // name
        { record("folder", 2, 3, {}, true), true }, // folders always pass
    };
    const TFileFilter filter(settings);
    for (const Case &c : cases) {
        EXPECT_EQ(filter.Passes(*c.info), c.passes) << c.info->FileName.toStdString();
    }

    // "Use Filter" cleared: nothing restricts, whatever the frames hold.
    page.use(false);
    EXPECT_FALSE(UseFilter.load());
    // With the filter off, the panel reports default settings.
    EXPECT_EQ(page.panel->Settings(), TFilterSettings());
    EXPECT_FALSE(page.panel->frName->edName->isEnabled());
}

TEST(FilterFrames, TheNameMaskWaitsHalfASecondAfterTheLastKeystroke)
{
    Page page;
    page.use(true);
    QSignalSpy refilter(page.panel.get(), &TFilterPanel::RefilterRequested);
    QTimer *timer = page.panel->frName->tmrEdit;
    EXPECT_EQ(timer->interval(), 500);
    EXPECT_FALSE(timer->isActive());
    QTest::keyClicks(page.panel->frName->edName, QStringLiteral("a[b"));
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(refilter.count(), 0);
    // The timer's slot is called directly instead of waiting 500 ms; it stops the timer and
    // requests one refilter.
    page.panel->frName->tmrEditTimer();
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(refilter.count(), 1);
    // An unclosed "[" is a plain character, never an error.
    const TFileFilter filter(page.panel->Settings());
    // The mask "*a[b*" matches the literal "a[b".
    EXPECT_TRUE(filter.Passes(*record("xa[by.jpg", 0, 0, {})));
    EXPECT_FALSE(filter.Passes(*record("xaby.jpg", 0, 0, {})));
}

TEST(FilterFrames, OnlyTheCheckBoxOrSpaceToggleANode)
{
    Page page;
    page.use(true);
    TChoiceTree *tree = page.panel->frRating->tvStars;
    QSignalSpy changed(tree, &TChoiceTree::ChoiceChanged);
    QTreeWidgetItem *node = tree->topLevelItem(2);
    const QRect text = tree->visualItemRect(node);
    // A click in the middle of the row makes the node current but leaves it unchecked, with no
    // change signal.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, text.center());
    EXPECT_EQ(tree->currentItem(), node);
    EXPECT_EQ(node->checkState(0), Qt::Unchecked);
    EXPECT_EQ(changed.count(), 0);
    QTest::keyClick(tree, Qt::Key_Space);
    EXPECT_EQ(node->checkState(0), Qt::Checked);
    EXPECT_EQ(changed.count(), 1);
    // Its text cannot be edited.
    QTest::keyClick(tree, Qt::Key_F2);
    EXPECT_EQ(tree->itemWidget(node, 0), nullptr);
    EXPECT_EQ(tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_FALSE(node->flags() & Qt::ItemIsEditable);

    // Folding a frame keeps its state.
    page.panel->FrameBar()->SetExpanded(1, false);
    // The frame at index 1 is folded and unfolded again.
    page.panel->FrameBar()->SetExpanded(1, true);
    EXPECT_EQ(node->checkState(0), Qt::Checked);
}
