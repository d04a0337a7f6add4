#pragma once

#include <QValidator>

// Lets an edit take only characters that a Windows-1252 text can hold, so that
// nothing typed or pasted turns into "?" where it is stored.
class AnsiValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override;
};
