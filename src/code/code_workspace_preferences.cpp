/*
 * Converts the workspace preferences to and from an ordered JSON object and builds changed copies
 * of them. Writing leaves out an empty root and an empty recent list; reading starts from the
 * struct's defaults and overwrites the members it can use, so an omitted member comes back as its
 * default.
 */
#include "code/code_workspace_preferences.h"

namespace {

// The text form of any JSON value: strings as they are, null as empty, the rest as JSON.
QString textOf(const nlohmann::ordered_json &value)
{
    if (value.is_null())
        return QString();
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    // dump() yields the JSON text, so the number 42 becomes "42".
    return QString::fromStdString(value.dump());
}

} // namespace

const CodeWorkspacePreferences &CodeWorkspacePreferences::defaults()
{
    // Built on the first call and kept until the program ends, so the returned reference may be
    // held.
    static const CodeWorkspacePreferences value;
    return value;
}

// An absent optional keeps the old value, while a present but empty one clears it: QString() as
// newRoot resets the root, std::nullopt leaves it.
CodeWorkspacePreferences CodeWorkspacePreferences::copyWith(std::optional<QString> newRoot,
                                                            std::optional<bool> newAutoSave,
                                                            std::optional<QStringList> newRecentRoots,
                                                            std::optional<CodeWorkspaceLayoutMode> newLayoutMode) const
{
    CodeWorkspacePreferences copy = *this;
    if (newRoot)
        copy.rootPath = *newRoot;
    if (newAutoSave)
        copy.autoSave = *newAutoSave;
    if (newRecentRoots)
        copy.recentRoots = *newRecentRoots;
    if (newLayoutMode)
        copy.layoutMode = *newLayoutMode;
    return copy;
}

nlohmann::ordered_json CodeWorkspacePreferences::toJson() const
{
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    if (!rootPath.isEmpty())
        object["rootPath"] = rootPath.toStdString();
    object["autoSave"] = autoSave;
    object["layoutMode"] = layoutMode == CodeWorkspaceLayoutMode::vscode ? "vscode" : "classic";
    if (!recentRoots.isEmpty()) {
        nlohmann::ordered_json roots = nlohmann::ordered_json::array();
        for (const QString &root : recentRoots)
            roots.push_back(root.toStdString());
        object["recentRoots"] = std::move(roots);
    }
    return object;
}

CodeWorkspacePreferences CodeWorkspacePreferences::fromJson(const nlohmann::ordered_json &value)
{
    CodeWorkspacePreferences preferences;
    if (!value.is_object())
        return preferences;
    // find() is needed because operator[] on a const JSON object requires the key to exist.
    if (const auto roots = value.find("recentRoots"); roots != value.end() && roots->is_array()) {
        for (const auto &item : *roots) {
            const QString root = textOf(item).trimmed();
            // Trimming comes before the duplicate test, so "/srv " and "/srv" become one entry,
            // and the first occurrence keeps its place.
            if (root.isEmpty() || preferences.recentRoots.contains(root))
                continue;
            preferences.recentRoots.append(root);
            // The cap counts accepted entries, so ten stored items with two blanks still yield
            // eight.
            if (preferences.recentRoots.size() == kMaxRecentRoots)
                break;
        }
    }
    if (const auto root = value.find("rootPath"); root != value.end())
        preferences.rootPath = textOf(*root).trimmed();
    if (const auto autoSave = value.find("autoSave"); autoSave != value.end() && autoSave->is_boolean())
        preferences.autoSave = autoSave->get<bool>();
    // Any text other than the exact "vscode" leaves the classic default.
    if (const auto mode = value.find("layoutMode"); mode != value.end() && textOf(*mode) == u"vscode")
        preferences.layoutMode = CodeWorkspaceLayoutMode::vscode;
    return preferences;
}
