/*
 * Keeps an ordered set of terminal sessions, each built from the same login and owned by the
 * workspace, together with the id of the active one. Requests find a tab by id, change the list or
 * the active id, and then announce the result with changed(). A folder set here is remembered and
 * passed to the sessions that exist; later sessions get it on construction. Disposal is final and
 * emits nothing.
 */
#include "workbench/terminal/ssh_terminal_workspace.h"

#include <stdexcept>

SshTerminalWorkspace::SshTerminalWorkspace(WorkbenchDeviceLogin login, QObject *parent)
    : QObject(parent), login_(std::move(login))
{
}

SshTerminalWorkspace::~SshTerminalWorkspace()
{
    // Ends the sessions while the members still exist; after an earlier dispose() this returns at
    // once.
    dispose();
}

void SshTerminalWorkspace::ensureStarted(const QString &directory)
{
    if (disposed_)
        return;
    const QString trimmed = directory.trimmed();
    if (!trimmed.isEmpty())
        applyWorkingDirectory(trimmed);
    if (tabs_.empty())
        addTerminal(false);
    Q_EMIT changed();
}

void SshTerminalWorkspace::setWorkingDirectory(const QString &directory)
{
    if (disposed_)
        return;
    const QString trimmed = directory.trimmed();
    // A blank folder, or the one already set, is not sent again, but it still opens the first tab
    // when there is none.
    if (!trimmed.isEmpty() && trimmed != workingDirectory_) {
        applyWorkingDirectory(trimmed);
        if (tabs_.empty())
            addTerminal(false);
        Q_EMIT changed();
        return;
    }
    if (tabs_.empty())
        ensureStarted(directory);
}

void SshTerminalWorkspace::applyWorkingDirectory(const QString &directory)
{
    workingDirectory_ = directory;
    for (const SshTerminalTab &tab : tabs_)
        tab.session->setWorkingDirectory(directory);
}

SshTerminalTab SshTerminalWorkspace::createTerminal()
{
    if (disposed_)
        throw std::logic_error("Terminal workspace has been disposed.");
    return addTerminal(true);
}

// notify is false where the caller emits changed() itself after further steps, so views see one
// finished change.
SshTerminalTab SshTerminalWorkspace::addTerminal(bool notify)
{
    const int number = nextNumber_++;
    SshTerminalTab tab{QStringLiteral("terminal-") + QString::number(number),
                       QStringLiteral("终端 ") + QString::number(number),
                       new SshTerminalSession(login_, workingDirectory_, this)};
    tabs_.push_back(tab);
    activeId_ = tab.id;
    if (notify)
        Q_EMIT changed();
    return tab;
}

void SshTerminalWorkspace::select(const QString &id)
{
    if (disposed_ || id == activeId_)
        return;
    const bool known = std::any_of(tabs_.begin(), tabs_.end(), [&](const SshTerminalTab &tab) { return tab.id == id; });
    if (!known)
        return;
    activeId_ = id;
    Q_EMIT changed();
}

void SshTerminalWorkspace::close(const QString &id)
{
    if (disposed_)
        return;
    const auto found = std::find_if(tabs_.begin(), tabs_.end(), [&](const SshTerminalTab &tab) { return tab.id == id; });
    if (found == tabs_.end())
        return;
    const size_t position = size_t(found - tabs_.begin());
    SshTerminalSession *session = found->session;
    // The tab leaves the list before its session ends, so whatever reacts to the ending finds a
    // list without it.
    tabs_.erase(found);
    session->dispose();
    session->deleteLater();
    if (tabs_.empty()) {
        addTerminal(false);
    } else if (id == activeId_) {
        // The tab that moved into the gap becomes active, or else the new last one: closing
        // position 2 of 3 gives min(2, 1) = 1.
        activeId_ = tabs_[std::min(position, tabs_.size() - 1)].id;
    }
    Q_EMIT changed();
}

void SshTerminalWorkspace::closeActive()
{
    if (!activeId_.isEmpty())
        close(activeId_);
}

void SshTerminalWorkspace::restartActive()
{
    if (const auto tab = activeTab())
        tab->session->restart();
}

std::optional<SshTerminalTab> SshTerminalWorkspace::activeTab() const
{
    if (tabs_.empty())
        return std::nullopt;
    for (const SshTerminalTab &tab : tabs_) {
        if (tab.id == activeId_)
            return tab;
    }
    return tabs_.front();
}

SshTerminalSession *SshTerminalWorkspace::activeSession() const
{
    const auto tab = activeTab();
    return tab ? tab->session : nullptr;
}

QVariantList SshTerminalWorkspace::tabList() const
{
    QVariantList list;
    for (const SshTerminalTab &tab : tabs_) {
        list.append(QVariantMap{{QStringLiteral("id"), tab.id},
                                {QStringLiteral("title"), tab.title},
                                {QStringLiteral("session"), QVariant::fromValue(tab.session)}});
    }
    return list;
}

void SshTerminalWorkspace::dispose()
{
    if (disposed_)
        return;
    // Set first, so that calls arriving while the sessions end are turned away.
    disposed_ = true;
    for (const SshTerminalTab &tab : tabs_) {
        tab.session->dispose();
        tab.session->deleteLater();
    }
    tabs_.clear();
}
