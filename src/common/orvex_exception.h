#pragma once

#include <QString>
#include <exception>

// Base of every failure the application raises. The message is a complete
// user-facing sentence; toString() gives "ClassName(message)".
class OrvexException : public std::exception {
public:
    explicit OrvexException(QString message);
    ~OrvexException() override;

    const QString &message() const { return message_; }
    // The class name used in the text form; each subclass returns its own.
    virtual QString className() const;
    virtual QString toString() const;
    const char *what() const noexcept override;

private:
    QString message_;
    mutable QByteArray whatCache_;
};
