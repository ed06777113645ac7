#include "app/Entry.h"

#include "core/Helpers.h"
#include "core/Language.h"
#include "platform/registry/Hive.h"
#include "platform/shell/AssociationStore.h"
#include "platform/shell/MessageReceiver.h"
#include "platform/shell/SingleInstance.h"
#include "platform/skin/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdio>
#include <vector>

QString CommandLineArgument;

void RestoreAssociations()
{
    vimbrel::shell::AssociationStore store;
    for (const QStringView extension : PictureExtensions) {
        store.unregisterExtension(extension);
    }
}

namespace {

const LangTextTable kTexts {
    { kLangStrings, 2220, QStringLiteral("Vimbrel is running but does not answer; %s was not opened.") },
    { kLangStrings, 2221,
        QStringLiteral("Some settings could not be read and were set back to their defaults. The damaged settings "
                       "file is kept as:") },
};

// Settings that loading had to repair are told once; the repaired file replaces the damaged one at the next save.
void tellRepairedSettings()
{
    for (const auto root : { vimbrel::registry::RootKey::CurrentUser, vimbrel::registry::RootKey::ClassesRoot }) {
        const QString copy = vimbrel::registry::Hive::forRoot(root)->takeRepairedCopy();
        if (!copy.isEmpty()) {
            vimbrel::skin::showMessage(nullptr, QMessageBox::Warning,
                GetLangText(kLangStrings, QStringLiteral("2221"),
                    QStringLiteral("Some settings could not be read and were set back to their defaults. The "
                                   "damaged settings file is kept as:"))
                    + QLatin1Char('\n') + copy);
        }
    }
}

// A later start whose argument the running instance did not take: said on stderr, and in a message box where
// there is a screen to show one on.
void reportUnansweredHandOver(int argc, char **argv, const QString &argument)
{
    const QString text = GetLangText(kLangStrings, QStringLiteral("2220"),
        QStringLiteral("Vimbrel is running but does not answer; %s was not opened."))
                             .replace(QStringLiteral("%s"), argument);
    std::fprintf(stderr, "%s\n", qPrintable(text));
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        return;
    }
    QApplication application(argc, argv);
    vimbrel::skin::showMessage(nullptr, QMessageBox::Warning, text);
}

// The running instance has another current folder, so a relative name is resolved here.
QString absoluteArgument(const QString &argument)
{
    QString path = QDir::cleanPath(QDir::current().absoluteFilePath(argument));
    if (argument.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/'))) {
        path += QLatin1Char('/');
    }
    return path;
}

// Ends the message loop once the main window has accepted a close; other windows closing do not end it.
class MainWindowWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Close) {
            // Whether the window accepted the close is known once the event has been handled.
            QPointer<QWidget> window(static_cast<QWidget *>(watched));
            QMetaObject::invokeMethod(
                this,
                [window] {
                    if (window && !window->isVisible()) {
                        QCoreApplication::quit();
                    }
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

void warnAboutUnknownWindows(const vimbrel::app::FormFactories &factories)
{
    for (const auto &[name, factory] : factories.forms) {
        if (std::find(vimbrel::app::kFormOrder.begin(), vimbrel::app::kFormOrder.end(), name)
            == vimbrel::app::kFormOrder.end()) {
            qWarning("No window %s in the creation order; its factory is not used", qPrintable(name));
        }
    }
}

} // namespace

namespace vimbrel::app {

int runVimbrel(int argc, char **argv, const FormFactories &factories)
{
    CommandLineArgument.clear();
    const QString argument = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (argument.compare(u"/UNINSTALL", Qt::CaseInsensitive) == 0) {
        QCoreApplication application(argc, argv);
        RestoreAssociations();
        return 0;
    }
    if (!argument.isEmpty()) {
        CommandLineArgument = absoluteArgument(argument);
    }

    auto instance = std::make_unique<shell::SingleInstance>();
    if (!instance->tryClaim()) {
        if (!CommandLineArgument.isEmpty()) {
            bool handed = false;
            {
                QCoreApplication application(argc, argv);
                handed = instance->send(shell::InstanceMessage::copyData(CommandLineArgument));
            }
            if (!handed) {
                reportUnansweredHandOver(argc, argv, CommandLineArgument);
                return 1;
            }
        }
        return 0;
    }

    QApplication application(argc, argv);
    // No display name: Qt would add it to every window title, which already names the program.
    QApplication::setApplicationName(QStringLiteral("Vimbrel"));
    QApplication::setOrganizationName(QStringLiteral("Kestrane"));
    // Only the main window's closing ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    warnAboutUnknownWindows(factories);

    EntryContext context;
    QPointer<shell::MessageReceiver> receiver = new shell::MessageReceiver;
    context.receiver = receiver;
    instance->listen(receiver);

    std::unique_ptr<QWidget> splash;
    std::unique_ptr<QWidget> selectBase;
    std::vector<std::unique_ptr<QObject>> forms;
    bool stopped = false;
    // A window that cannot be made (the catalogue cannot be opened) is reported, and the program ends without
    // the windows after it instead of running without it.
    try {
        splash = factories.splash ? factories.splash(context) : nullptr;
        context.splash = splash.get();
        selectBase = factories.selectBase ? factories.selectBase(context) : nullptr;
        context.selectBase = selectBase.get();
        for (const QStringView name : kFormOrder) {
            const auto factory = factories.forms.find(name.toString());
            if (factory == factories.forms.end() || !factory->second) {
                continue;
            }
            std::unique_ptr<QObject> form = factory->second(context);
            if (!form) {
                stopped = true;
                break;
            }
            context.forms.insert(name.toString(), form.get());
            forms.push_back(std::move(form));
        }
    } catch (const std::exception &error) {
        stopped = true;
        skin::showMessage(nullptr, QMessageBox::Critical, QString::fromUtf8(error.what()));
    }

    tellRepairedSettings();
    if (!stopped && !forms.empty()) {
        if (auto *mainWindow = qobject_cast<QWidget *>(forms.front().get())) {
            MainWindowWatch watch;
            mainWindow->installEventFilter(&watch);
            if (splash) {
                splash->hide();
            }
            mainWindow->show();
            QApplication::exec();
            mainWindow->removeEventFilter(&watch);
        }
    }

    while (!forms.empty()) {
        forms.pop_back();
    }
    selectBase.reset();
    splash.reset();
    if (receiver && !receiver->parent()) {
        delete receiver.data();
    }
    // Stop serving and release the lock while the application object still exists.
    instance.reset();
    // A start that could not go on (no catalogue, a window that could not be made) is a failed run.
    return stopped ? 1 : 0;
}

} // namespace vimbrel::app
