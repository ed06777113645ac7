/*
 * Pairs a line edit with a "..." button. The button opens a file dialog set up from the stored
 * filter, default suffix and must-exist flag, and an accepted choice replaces the text. A
 * string-list model mirrors m_history and feeds a case-sensitive completer on the edit.
 */
#include "mainwindow/FileNameEdit.h"

#include <QCompleter>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStringListModel>
#include <QToolButton>

namespace vimbrel::mainwindow {

FileNameEdit::FileNameEdit(QWidget *parent)
    : QWidget(parent)
    , m_edit(new QLineEdit(this))
    , m_button(new QToolButton(this))
    , m_historyModel(new QStringListModel(this))
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);
    m_button->setText(QStringLiteral("..."));
    m_button->setObjectName(QStringLiteral("browseButton"));
    auto *completer = new QCompleter(m_historyModel, this);
    completer->setCaseSensitivity(Qt::CaseSensitive);
    m_edit->setCompleter(completer);
    // Focus given to the widget goes to the line edit.
    setFocusProxy(m_edit);
    connect(m_button, &QToolButton::clicked, this, &FileNameEdit::browse);
}

QString FileNameEdit::fileName() const
{
    // Surrounding spaces are dropped, so "  a.txt " reads as "a.txt".
    return m_edit->text().trimmed();
}

void FileNameEdit::setFileName(const QString &name)
{
    m_edit->setText(name);
}

void FileNameEdit::setMaxLength(int length)
{
    m_edit->setMaxLength(length);
}

void FileNameEdit::setHistory(const QStringList &history)
{
    m_history = history;
    m_historyModel->setStringList(m_history);
}

void FileNameEdit::addToHistory(const QString &name)
{
    // Exact-match duplicates are ignored; new names go to the end, in the order they are added.
    if (!m_history.contains(name)) {
        m_history.append(name);
        m_historyModel->setStringList(m_history);
    }
}

void FileNameEdit::browse()
{
    QFileDialog dialog(window());
    dialog.setNameFilter(m_filter);
    dialog.setDefaultSuffix(m_defaultSuffix);
    if (m_mustExist) {
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
    } else {
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The owner asks before anything is replaced.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
    }
    const QFileInfo current(fileName());
    // An empty box leaves the dialog in its default directory; otherwise it opens in the file's
    // folder with the name preselected, and a relative name is resolved against the working
    // directory.
    if (!fileName().isEmpty()) {
        dialog.setDirectory(current.absolutePath());
        dialog.selectFile(current.fileName());
    }
    // Cancelling, or accepting with nothing selected, leaves the text unchanged.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        setFileName(dialog.selectedFiles().constFirst());
    }
}

} // namespace vimbrel::mainwindow
