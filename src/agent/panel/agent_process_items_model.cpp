/*
 * Presents a run's messages as a flat list of display items, each a single step or a read group.
 * setMessages() regroups the whole run and lets the keyed base merge the result into items_, while
 * data() works out each role's value from the stored item on request. Both depend on
 * lastMessageId_, which marks the row that ends the run.
 */
#include "agent/panel/agent_process_items_model.h"

AgentProcessItemsModel::AgentProcessItemsModel(QObject *parent) : AgentKeyedListModel(parent) {}

void AgentProcessItemsModel::setMessages(const QList<AgentChatMessage> &messages)
{
    const QString lastId = messages.isEmpty() ? QString() : messages.last().id;
    // The live reasoning line belongs to the run's last message: when that moves, the
    // rows of the old and the new last message change.
    const QString previousLast = lastMessageId_;
    // Stored before the rows move, so a view that reads LastRole during moveRows() is already
    // answered with the new id.
    lastMessageId_ = lastId;
    // The first message's id is the key because a group that grows at its end keeps it. Every item
    // must hold at least one message, here and in data().
    moveRows(items_, AgentWorkProcess::displayItems(messages),
             [](const AgentWorkProcess::DisplayItem &item) { return item.messages.first().id; });
    if (previousLast != lastId) {
        // When a run of a, b gains c as its own row, b's content is unchanged but its LastRole
        // turns false, so it needs this signal. Rows are matched by their last message, the same
        // test data() uses.
        for (int row = 0; row < items_.size(); ++row) {
            const QString &id = items_[row].messages.last().id;
            if (id == previousLast || id == lastId)
                Q_EMIT dataChanged(index(row), index(row), {LastRole});
        }
    }
}

int AgentProcessItemsModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant AgentProcessItemsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items_.size())
        return {};
    const AgentWorkProcess::DisplayItem &item = items_[index.row()];
    switch (role) {
    case KeyRole: return item.messages.first().id;
    case KindRole:
        return item.kind == AgentWorkProcess::DisplayItem::Kind::readGroup ? QStringLiteral("readGroup")
                                                                            : QStringLiteral("message");
    case MessageRole: return agentChatMessageValue(item.messages.first());
    case MessagesRole: {
        QVariantList values;
        for (const AgentChatMessage &message : item.messages)
            values.append(agentChatMessageValue(message));
        return values;
    }
    case StatusRole: return agentToolStatusName(AgentWorkProcess::readGroupStatus(item.messages));
    case LastRole: return item.messages.last().id == lastMessageId_;
    default: return {};
    }
}

QHash<int, QByteArray> AgentProcessItemsModel::roleNames() const
{
    return {{KeyRole, "itemKey"}, {KindRole, "itemKind"}, {MessageRole, "message"},
            {MessagesRole, "messages"}, {StatusRole, "groupStatus"}, {LastRole, "lastInRun"}};
}
