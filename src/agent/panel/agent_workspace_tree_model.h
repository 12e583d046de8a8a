#pragma once

#include "agent/panel/agent_keyed_list_model.h"
#include "agent/panel/agent_workspace_rail_controller.h"
#include "agent/panel/agent_workspace_tree.h"

#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

// The workspace card's tree: the rows of the listing with the folders the user opened.
// Every folder starts closed; what was opened stays open across reloads and goes with
// the card. Rows are made again only when the listing or an open folder changes.
class AgentWorkspaceTreeModel : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentWorkspaceRailController *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, DepthRole, IsDirectoryRole, ExpandedRole, SizeTextRole, IsTextRole };

    using AgentKeyedListModel::AgentKeyedListModel;

    AgentWorkspaceRailController *source() const { return source_; }
    void setSource(AgentWorkspaceRailController *source);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AgentWorkspaceTreeRow> &rows() const { return rows_; }
    // A folder opens when closed and closes when open.
    Q_INVOKABLE void toggle(const QString &folder);

Q_SIGNALS:
    void sourceChanged();

private:
    void rebuild();

    QPointer<AgentWorkspaceRailController> source_;
    QSet<QString> expanded_;
    QList<AgentWorkspaceTreeRow> rows_;
};
