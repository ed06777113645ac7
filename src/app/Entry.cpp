#include "app/Entry.h"

#include "core/Helpers.h"
#include "platform/shell/AssociationStore.h"
#include "platform/shell/MessageReceiver.h"
#include "platform/shell/SingleInstance.h"
#include "platform/skin/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QPointer>
#include <QWidget>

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
            QCoreApplication application(argc, argv);
            instance->send(shell::InstanceMessage::copyData(CommandLineArgument));
        }
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vimbrel"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vimbrel"));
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
    return 0;
}

} // namespace vimbrel::app
