// Keeps a channel field to digits. A typed non-digit is refused; a paste is
// taken when it is digits once the white space around it is trimmed (so a
// copied "42\n" pastes as 42), and refused whole otherwise, never altered.
#pragma once

#include <QValidator>

class DigitsValidator : public QValidator {
  public:
    explicit DigitsValidator(QObject* parent);

    State validate(QString& input, int& pos) const override;

    // The field's text as last accepted, to tell which part an edit inserted.
    mutable QString accepted;
};
