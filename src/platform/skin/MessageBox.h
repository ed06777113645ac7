#pragma once

// The program's message boxes: QMessageBox captioned with the product name, skinned like every window.

#include <QMessageBox>

#include <functional>
#include <memory>

namespace vimbrel::skin {

inline constexpr char kMessageCaption[] = "Vimbrel";

// A message box with the caption "Vimbrel", the icon, text and buttons given, modal to parent's window.
std::unique_ptr<QMessageBox> createMessageBox(QWidget *parent, QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Shows the box modally and returns the button chosen (Escape gives the escape button Qt picks:
// Cancel, No or the only button). Main thread.
QMessageBox::StandardButton showMessage(QWidget *parent, QMessageBox::Icon icon, const QString &text,
    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);

// Tests of the windows that ask questions answer them here instead of a modal loop: while an answerer is
// set, showMessage hands it the prepared box and returns its answer without showing anything.
using MessageAnswerer = std::function<QMessageBox::StandardButton(const QMessageBox &box)>;
void setMessageAnswerer(MessageAnswerer answerer);

} // namespace vimbrel::skin
