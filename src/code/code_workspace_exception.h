#pragma once

#include "common/orvex_exception.h"

#include <exception>

// Failures of the code workspace; the message is shown to the user as it stands.
class CodeWorkspaceException : public OrvexException {
public:
    using OrvexException::OrvexException;
    QString className() const override;
};

// A text that is not valid UTF-8 (or fails to parse as text in another way).
class CodeTextFormatException : public CodeWorkspaceException {
public:
    CodeTextFormatException();
    QString className() const override;
};

// The user-facing text of any failure of the workspace: the message of an SSH, SFTP or
// workspace failure; the UTF-8 sentence for a text-format failure; a general sentence
// for everything else (standard-library texts are never shown).
QString codeFailureText(const std::exception_ptr &error);
