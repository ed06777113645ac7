/*
 * Builds the program's message boxes and either runs them modally or hands them to an answerer
 * held in a function-local static. Setting the answerer replaces the previous one; an empty
 * function restores the modal path.
 */
#include "platform/skin/MessageBox.h"

namespace vimbrel::skin {

namespace {

MessageAnswerer &answerer()
{
    static MessageAnswerer current;
    return current;
}

} // namespace

std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    auto box = std::make_unique<QMessageBox>(icon, QString::fromLatin1(kMessageCaption), text, buttons, parent);
    box->setObjectName(QStringLiteral("skinMessageBox"));
    // Plain text format keeps the caller's text from being read as rich text.
    box->setTextFormat(Qt::PlainText);
    if (defaultButton != QMessageBox::NoButton) {
        box->setDefaultButton(defaultButton);
    }
    return box;
}

QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    const auto box = createMessageBox(parent, icon, text, buttons, defaultButton);
    if (answerer()) {
        // The answerer sees the fully prepared box, which is never shown. The box is destroyed
        // when this function returns.
        return answerer()(*box);
    }
    box->exec();
    return box->standardButton(box->clickedButton());
}

void setMessageAnswerer(MessageAnswerer value)
{
    answerer() = std::move(value);
}

} // namespace vimbrel::skin
