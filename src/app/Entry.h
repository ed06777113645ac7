#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QObject;
class QWidget;

namespace vimbrel::shell {
class MessageReceiver;
}

// The first command-line argument made absolute (a trailing "/" kept); empty without one. Set by runVimbrel()
// before any window is created.
extern QString CommandLineArgument;

// Puts back the file-type associations that this program replaced, for each picture extension in table order;
// an extension whose default is not this program's is left alone.
void RestoreAssociations();

namespace vimbrel::app {

// What the window factories are given.
struct EntryContext {
    QWidget *splash = nullptr;
    QWidget *selectBase = nullptr;
    // Receives what later starts hand over; it keeps the messages until a handler is set. The main window takes
    // it as its child and sets the handler; when no window takes it the entry frees it at the end.
    vimbrel::shell::MessageReceiver *receiver = nullptr;
    // The windows of the list made so far, by class name.
    QHash<QString, QObject *> forms;
};

using WindowFactory = std::function<std::unique_ptr<QWidget>(EntryContext &)>;
using FormFactory = std::function<std::unique_ptr<QObject>(EntryContext &)>;

struct FormFactories {
    WindowFactory splash; // TfrmSplash
    WindowFactory selectBase; // TfrmSelectBase
    // Factories of the windows of the list by class name (see kFormOrder); they run in that order and a window
    // without a factory is skipped. The first window made is the main window, shown when all are made; the program
    // runs until it closes. A factory that returns null stops the start-up: nothing after it is made.
    std::map<QString, FormFactory> forms;
};

// The windows of the list in the order they are created; they are destroyed in reverse order.
inline constexpr std::array<QStringView, 35> kFormOrder { u"TfrmDark", u"TdmDark", u"TfrmZoom", u"TdrkCopyForm",
    u"TfrmOptions", u"TfrmAbout", u"TfrmMessage", u"TfrmCopyMoveTo", u"TdlgCategories", u"TfrmProcessSearch",
    u"TdlgFileTypes", u"TdlgSpecDimensions", u"TdlgSpecSizes", u"TdlgSpecDates", u"TfrmExternalProg",
    u"TfrmEditExternal", u"TfrmPrint", u"TfrmProcess", u"TfrmScanner", u"TfrmShadowParams", u"TfrmTextEdit",
    u"TfrmZoomPrint", u"TfrmEdit", u"TfrmNavigator", u"TfrmAspectRatio", u"TfrmConfirm", u"TfrmImport",
    u"TfrmTemplates", u"TfrmImportMass", u"TfrmImportTWain", u"TfrmProgress", u"TfrmImportWIA", u"TfrmPeopleTagEditor",
    u"TfrmFullscreen", u"TfrmAutoAlbums" };

// The program's entry: "/UNINSTALL" (any letter case) restores the associations and ends; a later start hands
// its argument to the running instance and ends; otherwise the application object, the splash and
// database-selection windows, the windows of the list, the message loop, and destruction in reverse order.
// Returns the process's exit code: 1 when the start-up stopped before the main window could be shown, else 0.
int runVimbrel(int argc, char **argv, const FormFactories &factories);

} // namespace vimbrel::app
