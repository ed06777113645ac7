/*
 * Sets the main window's captions and tool tips from the language file, by component name. For
 * each objectName, kTable lists whether the text is a caption or a hint, its language section and
 * id, and its English default. Apply walks the table, looks up each text, puts the product name
 * into "%s", and hands the result to SetText for every descendant with that name. SetText decides
 * by the component's type which property receives the text. An entry whose name matches no
 * component is skipped without notice.
 */
#include "mainwindow/WindowTexts.h"

#include "core/Helpers.h"
#include "core/Language.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QWidget>

namespace {

using Kind = TWindowTexts::Kind;

// One name can have two entries, a Caption and a Hint: aOptions has caption 4 and hint 4, in
// different sections. Different names can also share one id: ratingMenu and pmRatingMenu both use
// caption 37, and cbAutoSaveEXIF and cbAutoSaveIPTC both use 2550. Ids need not follow table
// order; cbUseFilter's 111 sits among the 2000s. Hint defaults carry <B> and <I> tags, which Qt
// tool tips show as rich text. A caption and a hint set different properties, so their relative
// order in the table does not matter.
const std::vector<TWindowTexts::Entry> kTable {
    // Commands, by their captions.
    { Kind::Caption, "aOptions", kLangCaptions, 4, "Options..." },
    { Kind::Caption, "aAbout", kLangCaptions, 6, "About" },
    { Kind::Caption, "aCutToCB", kLangCaptions, 7, "Cut" },
    { Kind::Caption, "aCopyToCB", kLangCaptions, 8, "Copy" },
    { Kind::Caption, "aPasteFromCB", kLangCaptions, 9, "Paste" },
    { Kind::Caption, "aDVOpenDir", kLangCaptions, 10, "Open Directory..." },
    { Kind::Caption, "aDVExit", kLangCaptions, 11, "Exit" },
    { Kind::Caption, "aFileDelete", kLangCaptions, 12, "Delete File(s)" },
    { Kind::Caption, "aFileRename", kLangCaptions, 13, "Rename File" },
    { Kind::Caption, "aCopyToIB", kLangCaptions, 14, "Copy To ImageBoard" },
    { Kind::Caption, "aPasteFromIB", kLangCaptions, 15, "Paste From ImageBoard" },
    { Kind::Caption, "aSelectAll", kLangCaptions, 16, "Select All" },
    { Kind::Caption, "aSelectNone", kLangCaptions, 17, "Select None" },
    { Kind::Caption, "aInvertSelection", kLangCaptions, 18, "Invert Selection" },
    { Kind::Caption, "aSetOneStar", kLangCaptions, 19, "One Star" },
    { Kind::Caption, "aSetTwoStars", kLangCaptions, 20, "Two Stars" },
    { Kind::Caption, "aSetThreeStars", kLangCaptions, 21, "Three Stars" },
    { Kind::Caption, "aSetFourStars", kLangCaptions, 22, "Four Stars" },
    { Kind::Caption, "aSetFiveStars", kLangCaptions, 23, "Five Stars" },
    { Kind::Caption, "aClearRating", kLangCaptions, 24, "Clear Rating" },
    { Kind::Caption, "aEditCrrImage", kLangCaptions, 25, "Edit Image..." },
    { Kind::Caption, "aPrevImage", kLangCaptions, 26, "Move Left" },
    { Kind::Caption, "aNextImage", kLangCaptions, 27, "Move Right" },
    { Kind::Caption, "aRotateLeft", kLangCaptions, 28, "Rotate Left" },
    { Kind::Caption, "aRotateRight", kLangCaptions, 29, "Rotate Right" },
    { Kind::Caption, "aFlipHoriz", kLangCaptions, 30, "Flip Horizontally" },
    { Kind::Caption, "aFlipVert", kLangCaptions, 31, "Flip Vertically" },
    { Kind::Caption, "aVSIcons", kLangCaptions, 32, "Icons" },
    { Kind::Caption, "aVSSmallIcons", kLangCaptions, 33, "Small Icons" },
    { Kind::Caption, "aVSList", kLangCaptions, 34, "List" },
    { Kind::Caption, "aVSReport", kLangCaptions, 35, "Report" },
    { Kind::Caption, "editMenu", kLangCaptions, 36, "Edit" },
    { Kind::Caption, "ratingMenu", kLangCaptions, 37, "Set Rating" },
    { Kind::Caption, "pmRatingMenu", kLangCaptions, 37, "Set Rating" },
    { Kind::Caption, "selectMenu", kLangCaptions, 38, "Select" },
    { Kind::Caption, "pmSelectMenu", kLangCaptions, 38, "Select" },
    { Kind::Caption, "viewMenu", kLangCaptions, 39, "View" },
    { Kind::Caption, "viewStyleMenu", kLangCaptions, 40, "Files View Style" },
    { Kind::Caption, "panelsMenu", kLangCaptions, 41, "Show" },
    { Kind::Caption, "configurationMenu", kLangCaptions, 42, "Configuration" },
    { Kind::Caption, "helpMenu", kLangCaptions, 43, "Help" },
    { Kind::Caption, "tbViewStyle", kLangCaptions, 44, "View Style" },
    { Kind::Caption, "aVisitWebSite", kLangCaptions, 123, "%s Home Page" },
    { Kind::Caption, "aFeedback2", kLangCaptions, 125, "Write to %s support" },
    { Kind::Caption, "aNextHistory", kLangCaptions, 127, "Forward in History" },
    { Kind::Caption, "aPrevHistory", kLangCaptions, 128, "Back in History" },
    { Kind::Caption, "aUp", kLangCaptions, 129, "Up" },
    { Kind::Caption, "aCopyToFolder", kLangCaptions, 141, "Copy to Folder..." },
    { Kind::Caption, "aMoveToFolder", kLangCaptions, 142, "Move to Folder..." },
    { Kind::Caption, "openWithMenu", kLangCaptions, 213, "Open With External Program" },
    { Kind::Caption, "aAddProgs", kLangCaptions, 214, "Add/Remove Programs" },
    { Kind::Caption, "aSetCategory", kLangCaptions, 215, "Set Album..." },
    { Kind::Caption, "aHelpContents", kLangCaptions, 583, "Contents" },
    { Kind::Caption, "importMenu", kLangCaptions, 730, "Import Photos" },
    { Kind::Caption, "aImportCardReader", kLangCaptions, 731, "From Card Reader..." },
    { Kind::Caption, "aImportCamera", kLangCaptions, 732, "From Camera..." },
    { Kind::Caption, "aImportScanner", kLangCaptions, 733, "From Scanner..." },
    { Kind::Caption, "aPrintSelected", kLangCaptions, 734, "Print..." },
    { Kind::Caption, "aScanBoard", kLangCaptions, 735, "Scan..." },
    { Kind::Caption, "aEditAnnot", kLangCaptions, 736, "Edit Annotations..." },
    { Kind::Caption, "aCommonOptions", kLangCaptions, 737, "Common Options..." },
    { Kind::Caption, "aViewerOptions", kLangCaptions, 738, "Viewer Window Options..." },
    { Kind::Caption, "aAssociationOptions", kLangCaptions, 739, "File Associations..." },
    { Kind::Caption, "aConfirmationOptions", kLangCaptions, 740, "Confirmations..." },
    { Kind::Caption, "titleButtonsItems0", kLangCaptions, 1350, "Thumbnails" },
    { Kind::Caption, "titleButtonsItems1", kLangCaptions, 1351, "3D View" },
    { Kind::Caption, "aShowFullScreen", kLangCaptions, 2000, "Fullscreen View..." },
    { Kind::Caption, "databaseMenu", kLangCaptions, 2300, "Database" },
    { Kind::Caption, "aSelectNewDatabase", kLangCaptions, 2301, "Select new database..." },
    { Kind::Caption, "aBackupDatabase", kLangCaptions, 2302, "Backup database..." },
    { Kind::Caption, "aFixDatabase", kLangCaptions, 2303, "Fix current database" },
    { Kind::Caption, "cbAutoSaveEXIF", kLangCaptions, 2550, "Auto save" },
    { Kind::Caption, "cbAutoSaveIPTC", kLangCaptions, 2550, "Auto save" },
    { Kind::Caption, "cbUseFilter", kLangCaptions, 111, "Use Filter" },
    { Kind::Caption, "aRefreshCrrTimeLineNode", kLangCaptions, 3001, "Refresh current date" },
    { Kind::Caption, "aTimelineNodeExpandAll", kLangCaptions, 3002, "Expand All" },
    { Kind::Caption, "aTimelineNodeCollapseAll", kLangCaptions, 3003, "Collapse All" },
    { Kind::Caption, "aJoinOnFacebook", kLangCaptions, 3350, "Join us on Facebook" },

    // Hints.
    { Kind::Hint, "aShowCatalogs", kLangHints, 0, "Show <B>Folders</B> window" },
    { Kind::Hint, "aShowCategories", kLangHints, 1, "Show <B>Albums</B> window" },
    { Kind::Hint, "aShowFileInfo", kLangHints, 2, "Show <B>File Info</B> window" },
    { Kind::Hint, "aShowImageBoard", kLangHints, 3, "Show <B>ImageBoard</B> window" },
    { Kind::Hint, "aOptions", kLangHints, 4, "Show <B>Options</B> window" },
    { Kind::Hint, "aAbout", kLangHints, 6, "About %s" },
    { Kind::Hint, "aCutToCB", kLangHints, 7, "Cut selected images to <B>ClipBoard</B>" },
    { Kind::Hint, "aCopyToCB", kLangHints, 8, "Copy selected images to <B>ClipBoard</B>" },
    { Kind::Hint, "aPasteFromCB", kLangHints, 9, "Paste images from <B>ClipBoard</B>" },
    { Kind::Hint, "aDVOpenDir", kLangHints, 10, "Open directory for viewing" },
    { Kind::Hint, "aDVExit", kLangHints, 11, "Exit from <B>%s</B>" },
    { Kind::Hint, "aFileDelete", kLangHints, 12, "Delete selected images" },
    { Kind::Hint, "aFileRename", kLangHints, 13, "Rename current image" },
    { Kind::Hint, "aCopyToIB", kLangHints, 14, "Copy selected images to <B>ImageBoard</B>" },
    { Kind::Hint, "aPasteFromIB", kLangHints, 15, "Paste images from <B>ImageBoard</B>" },
    { Kind::Hint, "aSelectAll", kLangHints, 16, "Select all images" },
    { Kind::Hint, "aSelectNone", kLangHints, 17, "Clear selection of images" },
    { Kind::Hint, "aInvertSelection", kLangHints, 18, "Invert selection of images" },
    { Kind::Hint, "aSetOneStar", kLangHints, 19, "Set <I>one</I> star for selected images" },
    { Kind::Hint, "aSetTwoStars", kLangHints, 20, "Set <I>two</I> stars for selected images" },
    { Kind::Hint, "aSetThreeStars", kLangHints, 21, "Set <I>three</I> stars for selected images" },
    { Kind::Hint, "aSetFourStars", kLangHints, 22, "Set <I>four</I> stars for selected images" },
    { Kind::Hint, "aSetFiveStars", kLangHints, 23, "Set <I>five</I> stars for selected images" },
    { Kind::Hint, "aClearRating", kLangHints, 24, "Clear rating for selected images" },
    { Kind::Hint, "aEditCrrImage", kLangHints, 25, "View/Edit selected image" },
    { Kind::Hint, "btnMovLeft", kLangHints, 26, "View previous image" },
    { Kind::Hint, "btnMovRight", kLangHints, 27, "View next image" },
    { Kind::Hint, "btnRotLeft", kLangHints, 28, "Rotate current image counterclockwise by a 90 degrees" },
    { Kind::Hint, "btnRotRight", kLangHints, 29, "Rotate current image clockwise by a 90 degrees" },
    { Kind::Hint, "btnFlipHoriz", kLangHints, 30, "Flip current image horizontally" },
    { Kind::Hint, "btnFlipVert", kLangHints, 31, "Flip current image vertically" },
    { Kind::Hint, "aVSIcons", kLangHints, 32, "View images as icons" },
    { Kind::Hint, "aVSSmallIcons", kLangHints, 33, "View images as small icons" },
    { Kind::Hint, "aVSList", kLangHints, 34, "View images as list" },
    { Kind::Hint, "aVSReport", kLangHints, 35, "View images as report" },
    { Kind::Hint, "tbSelection", kLangHints, 36, "Select images" },
    { Kind::Hint, "tbViewStyle", kLangHints, 37, "Change view style of images" },
    { Kind::Hint, "tbImgBrdCheckAll", kLangHints, 38, "Check all items" },
    { Kind::Hint, "tbImgBrdCheckNone", kLangHints, 39, "Uncheck all items" },
    { Kind::Hint, "tbImgBrdCheckSel", kLangHints, 40, "Check selected items" },
    { Kind::Hint, "tbImgBrdClear", kLangHints, 41, "Clear <B>ImageBoard</B>" },
    { Kind::Hint, "tbImgBrdDelete", kLangHints, 42, "Delete selected items from <B>ImageBoard</B>" },
    { Kind::Hint, "tbImgBrdInvertCheck", kLangHints, 43, "Invert checks" },
    { Kind::Hint, "tbImgBrdUnCheckSel", kLangHints, 44, "Uncheck selected items" },
    { Kind::Hint, "aShowFilter", kLangHints, 50, "Show <B>Filters</B> window" },
    { Kind::Hint, "aCopyToFolder", kLangHints, 51, "Copy selected images to specified folder" },
    { Kind::Hint, "aMoveToFolder", kLangHints, 52, "Move selected images to specified folder" },
    { Kind::Hint, "aShowSearch", kLangHints, 53, "Show <B>Search</B> window" },
    { Kind::Hint, "tbImport", kLangHints, 57, "Select device for import" },
    { Kind::Hint, "aEditAnnot", kLangHints, 58, "Add visual annotations to the current image" },
    { Kind::Hint, "aPrintSelected", kLangHints, 59, "Print selected images" },
    { Kind::Hint, "aScanBoard", kLangHints, 60, "Show dialog box to scan image(s)" },
    { Kind::Hint, "aPrevHistory", kLangHints, 61, "Go back to previously selected folder" },
    { Kind::Hint, "aNextHistory", kLangHints, 62, "Go forward to the next selected folder" },
    { Kind::Hint, "aUp", kLangHints, 63, "Go to the parent folder" },
};

} // namespace

const std::vector<TWindowTexts::Entry> &TWindowTexts::Table()
{
    // The vector is a namespace-scope object, so the returned reference stays valid for the whole
    // run.
    return kTable;
}

// Usable on its own for a single component outside the table, with the same type rules that Apply
// uses.
bool TWindowTexts::SetText(QObject *component, Kind kind, const QString &text)
{
    // QAction is tested first because it is not a QWidget. A hint becomes the action's tool tip; a
    // caption becomes its text.
    if (auto *action = qobject_cast<QAction *>(component)) {
        // Both branches are void calls, so the conditional expression is used only for its effect.
        kind == Kind::Hint ? action->setToolTip(text) : action->setText(text);
        return true;
    }
    auto *widget = qobject_cast<QWidget *>(component);
    // Any other object that is not a widget, such as a QShortcut, takes no text.
    if (!widget) {
        return false;
    }
    // For a widget, a hint is always its tool tip whatever the widget's type, so a hint never
    // fails on a widget.
    if (kind == Kind::Hint) {
        widget->setToolTip(text);
        return true;
    }
    // Captions go to the property each type shows: a QMenu's title, the text of any
    // QAbstractButton (tool buttons, push buttons and check boxes alike), a QLabel's text or a
    // QGroupBox's title.
    if (auto *menu = qobject_cast<QMenu *>(widget)) {
        menu->setTitle(text);
    } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        button->setText(text);
    } else if (auto *label = qobject_cast<QLabel *>(widget)) {
        label->setText(text);
    } else if (auto *group = qobject_cast<QGroupBox *>(widget)) {
        group->setTitle(text);
    } else {
        // Other widget types, such as a plain QWidget, are left unchanged and report false.
        return false;
    }
    return true;
}

// Can run again after every language change; each run overwrites the texts set by the previous
// one, so no state is kept between runs.
void TWindowTexts::Apply(QWidget *window)
{
    // The product name is wrapped once in the list form that FormatLangText takes, and reused for
    // every entry.
    const QStringList product { QString::fromLatin1(kProductName) };
    for (const Entry &entry : kTable) {
        // The English default is the fallback when the language file lacks the id. FormatLangText
        // then fills "%s", so "%s Home Page" becomes the product name followed by " Home Page".
        const QString text
            = FormatLangText(GetLangText(entry.section, entry.id, QString::fromUtf8(entry.text)), product);
        // Names are converted from Latin-1, while the default texts above go through UTF-8.
        const QString name = QString::fromLatin1(entry.name);
        // findChildren searches all descendants recursively by default, so components nested
        // inside docks or toolbars are found. Every component with the name gets the text, and a
        // name with no match costs only the search.
        for (QObject *component : window->findChildren<QObject *>(name)) {
            // The result is not checked, so a component whose type takes no text is passed over
            // without notice.
            SetText(component, entry.kind, text);
        }
    }
}
