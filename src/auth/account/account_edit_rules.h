#pragma once

#include <QString>

#include <optional>

// The checks the account window's edit dialogs make before sending anything.

// The bio dialog: nothing to send when the trimmed text equals the trimmed bio the
// dialog started with; refused when longer than 200 code points.
enum class BioEdit { Unchanged, TooLong, Send };
BioEdit checkBioEdit(const QString &text, const QString &startBio);
inline constexpr int kBioMaxCodePoints = 200;

// The user-name dialog: the error to show, or none; unchanged tells the caller to
// close without a request.
struct UsernameEdit {
    std::optional<QString> error;
    bool unchanged = false;
};
UsernameEdit checkUsernameEdit(const QString &text, const QString &shownName);

// The password dialog, in this order: a 6-character code, a new password of at
// least 8 characters, the same password twice. The error to show, or none.
std::optional<QString> checkPasswordChange(const QString &code, const QString &password, const QString &confirmation);

// The phone's password page: the same checks in the same order, counting UTF-16 units
// and asking for the e-mailed code in its own words.
std::optional<QString> checkMobilePasswordChange(const QString &code, const QString &password,
                                                 const QString &confirmation);

// The phone's Android rename dialog: the trimmed name must be 2 to 32 UTF-16 units.
std::optional<QString> checkMobileUsername(const QString &text);
