// Entry point of Vimbrel: hands the window factories to the entry, which runs them in their order.
#include "app/Entry.h"
#include "catalogue/BaseUnit.h"
#include "core/Help.h"
#include "core/UpdateCheck.h"
#include "dialogs/About.h"
#include "core/Helpers.h"
#include "dialogs/CopyForm.h"
#include "dialogs/CopyMoveTo.h"
#include "dialogs/CopyWindows.h"
#include "dialogs/ExternalProg.h"
#include "mainwindow/ExternalEditors.h"
#include "dialogs/MyMessageForm.h"
#include "dialogs/ShowProgress.h"
#include "catalogue/workers/Thumbnails.h"
#include "mainwindow/CatalogueCommands.h"
#include "mainwindow/DarkMain.h"
#include "mainwindow/FileOperations.h"
#include "mainwindow/UpdateButton.h"
#include "mainwindow/WindowCommands.h"
#include "mainwindow/browse/Browsing.h"
#include "mainwindow/filters/SearchPanel.h"
#include "search/ProcessSearch.h"
#include "mainwindow/SelectBase.h"
#include "mainwindow/Splash.h"
#include "platform/db/Connection.h"
#include "platform/registry/Registry.h"

#include <QApplication>

#include <cstdlib>
#include <memory>

namespace {

// The catalogue's login is a setting; the embedded engine checks neither value, a server does.
struct CatalogueLogin {
    QString user = QStringLiteral("SYSDBA");
    QString password = QStringLiteral("masterkey");
};

CatalogueLogin readCatalogueLogin()
{
    CatalogueLogin login;
    vimbrel::registry::Registry reg;
    if (reg.openKeyReadOnly(u"\\Software\\Kestrane\\Vimbrel")) {
        login.user = reg.readString(u"DataBaseUser", login.user);
        login.password = reg.readString(u"DataBasePassword", login.password);
    }
    return login;
}

// SIGTERM or SIGINT closes the main window as the user would, so the changes still held reach the catalogue;
// before it is shown, the program just ends.
void closeOnTermination()
{
    vimbrel::db::Connection::setTerminationHandler([] {
        QCoreApplication *application = QCoreApplication::instance();
        if (!application) {
            std::_Exit(1);
        }
        QMetaObject::invokeMethod(
            application,
            [] {
                for (QWidget *window : QApplication::topLevelWidgets()) {
                    auto *dark = qobject_cast<TfrmDark *>(window);
                    if (dark && dark->isVisible()) {
                        dark->close();
                        return;
                    }
                }
                // Still starting: nothing is held that the catalogue has not got, and no loop would end on quit.
                std::_Exit(1);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

int main(int argc, char **argv)
{
    closeOnTermination();
    using vimbrel::app::EntryContext;
    vimbrel::app::FormFactories factories;
    factories.splash = [](EntryContext &) { return std::make_unique<TfrmSplash>(); };
    factories.selectBase = [](EntryContext &) { return std::make_unique<TfrmSelectBase>(); };
    factories.forms[QStringLiteral("TfrmDark")] = [](EntryContext &context) -> std::unique_ptr<QObject> {
        auto dark = std::make_unique<TfrmDark>(static_cast<TfrmSplash *>(context.splash),
            static_cast<TfrmSelectBase *>(context.selectBase), CommandLineArgument);
        if (dark->StartupStopped()) {
            return nullptr; // no catalogue: the program ends
        }
        dark->AdoptMessageReceiver(context.receiver);
        const CatalogueLogin login = readCatalogueLogin();
        dark->CatalogueCommands().SetLogin(login.user, login.password);
        // The update service is reached only from the program itself, never from the windows' tests.
        dark->UpdateButton().SetChecker(
            new TUpdatingThread(QUrl(dark->WindowCommands().Addresses().UpdateServer), dark.get()));
        return dark;
    };
    factories.forms[QStringLiteral("TdmDark")] = [](EntryContext &context) -> std::unique_ptr<QObject> {
        const CatalogueLogin login = readCatalogueLogin();
        // Null when no catalogue could be opened and none was chosen: the program ends.
        return OpenCatalogueAtStart(
            static_cast<TfrmSelectBase *>(context.selectBase), DatabaseFile, login.user, login.password);
    };
    // The copy windows are centred on the main window; the prompt is made after the copy window and joins it.
    const auto mainWindow = [](EntryContext &context) {
        return qobject_cast<TfrmDark *>(context.forms.value(QStringLiteral("TfrmDark")));
    };
    factories.forms[QStringLiteral("TdrkCopyForm")] = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        return std::make_unique<TdrkCopyForm>(mainWindow(context));
    };
    factories.forms[QStringLiteral("TfrmAbout")] = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        TfrmDark *dark = mainWindow(context);
        if (!dark) {
            return nullptr;
        }
        auto about = std::make_unique<TfrmAbout>(dark->WindowCommands().Addresses(), dark);
        dark->WindowCommands().SetAboutWindow(about.get());
        return about;
    };
    factories.forms[QStringLiteral("TfrmMessage")] = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        auto prompt = std::make_unique<TfrmMessage>(mainWindow(context));
        if (auto *copy = qobject_cast<TdrkCopyForm *>(context.forms.value(QStringLiteral("TdrkCopyForm")))) {
            copy->Prompt = prompt.get();
        }
        return prompt;
    };
    factories.forms[QStringLiteral("TfrmCopyMoveTo")]
        = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        TfrmDark *dark = mainWindow(context);
        if (!dark) {
            return nullptr;
        }
        auto destination = std::make_unique<TfrmCopyMoveTo>(dark->FolderHistory(), dark);
        QObject::connect(destination.get(), &TfrmCopyMoveTo::HelpRequested, destination.get(),
            [w = destination.get()](const QString &page) { ShowHtmlHelp(w, page); });
        // The file commands copy and move through both copy windows.
        dark->FileOperations().SetCopyRunner(std::make_unique<TCopyWindows>(
            qobject_cast<TdrkCopyForm *>(context.forms.value(QStringLiteral("TdrkCopyForm"))), destination.get()));
        return destination;
    };
    // The list window holds its own edit window.
    factories.forms[QStringLiteral("TfrmExternalProg")]
        = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        TfrmDark *dark = mainWindow(context);
        if (!dark) {
            return nullptr;
        }
        auto window = std::make_unique<TfrmExternalProg>(dark);
        QObject::connect(window.get(), &TfrmExternalProg::HelpRequested, window.get(),
            [w = window.get()](const QString &page) { ShowHtmlHelp(w, page); });
        dark->ExternalEditors().SetWindow(window.get());
        return window;
    };
    // The search reads picture sizes under the thumbnail work's lock.
    factories.forms[QStringLiteral("TfrmProcessSearch")]
        = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        TfrmDark *dark = mainWindow(context);
        std::recursive_mutex *cacheLock
            = dark && dark->Browsing ? &dark->Browsing->Thumbs().Cash().CacheLock() : nullptr;
        auto window = std::make_unique<TfrmProcessSearch>(dark, cacheLock);
        if (dark) {
            dark->SearchPanel().SetSearchWindow(window.get());
        }
        return window;
    };
    factories.forms[QStringLiteral("TfrmProgress")] = [mainWindow](EntryContext &context) -> std::unique_ptr<QObject> {
        return std::make_unique<TfrmProgress>(mainWindow(context));
    };
    return vimbrel::app::runVimbrel(argc, argv, factories);
}
