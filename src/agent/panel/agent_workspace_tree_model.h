#pragma once

#include "agent/panel/agent_keyed_list_model.h"
#include "agent/panel/agent_row_pacing.h"
#include "agent/panel/agent_workspace_rail_controller.h"
#include "agent/panel/agent_workspace_tree.h"

#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <memory>

// The workspace card's tree: the rows of the listing with the folders the user opened.
// Every folder starts closed; what was opened stays open across reloads and goes with
// the card. Rows are made again only when the listing or an open folder changes; a new
// listing is indexed on a worker (a large project would stall the UI thread), and an index
// that ends after a newer listing arrived is dropped. An opened folder's rows enter a few
// a frame, and the rows around it stay as they are.
class AgentWorkspaceTreeModel : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AgentWorkspaceRailController *source READ source WRITE setSource NOTIFY sourceChanged)

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, DepthRole, IsDirectoryRole, ExpandedRole, SizeTextRole, IsTextRole };

    explicit AgentWorkspaceTreeModel(QObject *parent = nullptr);

    AgentWorkspaceRailController *source() const { return source_; }
    void setSource(AgentWorkspaceRailController *source);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The rows shown so far; all of them once the last opened folder's rows have entered.
    const QList<AgentWorkspaceTreeRow> &rows() const { return rows_; }
    // A folder opens when closed and closes when open.
    Q_INVOKABLE void toggle(const QString &folder);

Q_SIGNALS:
    void sourceChanged();

private:
    QCoro::Task<> reindex();
    void rebuild();

    QPointer<AgentWorkspaceRailController> source_;
    std::shared_ptr<const AgentWorkspaceTreeIndex> index_;
    int indexGeneration_ = 0;
    QSet<QString> expanded_;
    QList<AgentWorkspaceTreeRow> target_;
    QList<AgentWorkspaceTreeRow> rows_;
    AgentRowPacing pacing_;
};
