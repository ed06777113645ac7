/*
 * A spin box holding an exact finite double. setValue and typing both update m_value. Text is
 * written by RealText and read by readReal in the same locale, so the two round-trip, and validate
 * and fixup keep unreadable text from being committed.
 */
#include "controls/RealSpinBox.h"

#include <QLineEdit>
#include <QLocale>

#include <cmath>

namespace vimbrel::controls {

namespace {

QLocale numberLocale()
{
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale;
}

// A finite number read from text; false for anything else.
bool readReal(const QString &text, double &value)
{
    bool ok = false;
    value = numberLocale().toDouble(text.trimmed(), &ok);
    return ok && std::isfinite(value);
}

} // namespace

QString RealText(double value)
{
    // Gives the fewest digits that parse back to the same double, so 0.1 prints as "0.1".
    return numberLocale().toString(value, 'g', QLocale::FloatingPointShortest);
}

RealSpinBox::RealSpinBox(QWidget *parent)
    : QAbstractSpinBox(parent)
{
    lineEdit()->setText(RealText(m_value));
    connect(lineEdit(), &QLineEdit::textChanged, this, &RealSpinBox::TextEdited);
}

void RealSpinBox::setValue(double value)
{
    if (!std::isfinite(value)) {
        return;
    }
    // The sign bit is compared too, so a change from 0 to -0 counts, which == alone would miss.
    const bool changed = value != m_value || std::signbit(value) != std::signbit(m_value);
    m_value = value;
    const QString text = RealText(value);
    // The textChanged this causes reaches TextEdited, which reads back m_value and so emits no
    // second valueChanged.
    if (lineEdit()->text() != text) {
        lineEdit()->setText(text);
    }
    if (changed) {
        emit valueChanged(m_value);
    }
}

void RealSpinBox::TextEdited(const QString &text)
{
    double typed = 0;
    // Text that is not a finite number leaves m_value unchanged, though textChanged is still
    // emitted.
    if (readReal(text, typed) && typed != m_value) {
        m_value = typed;
        emit valueChanged(m_value);
    }
    emit textChanged(text);
}

void RealSpinBox::stepBy(int steps)
{
    // Steps by whole units: 2.5 stepped up once becomes 3.5.
    setValue(m_value + steps);
    selectAll();
}

QAbstractSpinBox::StepEnabled RealSpinBox::stepEnabled() const
{
    return isReadOnly() ? StepNone : (StepUpEnabled | StepDownEnabled);
}

QValidator::State RealSpinBox::validate(QString &text, int &) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QValidator::Intermediate;
    }
    double value = 0;
    if (readReal(trimmed, value)) {
        return QValidator::Acceptable;
    }
    // A number still being typed: a sign, a decimal separator or an exponent without its digits yet.
    return readReal(trimmed + QLatin1Char('0'), value) ? QValidator::Intermediate : QValidator::Invalid;
}

void RealSpinBox::fixup(QString &text) const
{
    double value = 0;
    if (!readReal(text, value)) {
        // Unreadable text is replaced by the current value's text.
        text = RealText(m_value);
    }
}

} // namespace vimbrel::controls
