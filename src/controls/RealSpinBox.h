#pragma once

#include <QAbstractSpinBox>

namespace vimbrel::controls {

// The shortest general text that reads back to the same double, with the locale's decimal separator and no
// digit grouping (0.0125, 1e-300).
QString RealText(double value);

// A spin box for any finite double, kept exactly: its text is RealText of the value, a typed text is read by
// the locale (exponents included) and nothing is rounded to a number of decimals. The arrows step by 1.
// Main thread.
class RealSpinBox : public QAbstractSpinBox {
    Q_OBJECT
public:
    explicit RealSpinBox(QWidget *parent = nullptr);

    double value() const { return m_value; }
    void setValue(double value);

    void stepBy(int steps) override;
    QValidator::State validate(QString &text, int &pos) const override;
    void fixup(QString &text) const override;

signals:
    void valueChanged(double value);
    void textChanged(const QString &text);

protected:
    StepEnabled stepEnabled() const override;

private:
    void TextEdited(const QString &text);

    double m_value = 0;
};

} // namespace vimbrel::controls
