#pragma once

#include "agent/panel/agent_keyed_list_model.h"
#include "agent/timeline/agent_chat_message.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// One bubble of the phone agent's timeline, as its view reads it.
struct MobileAgentMessageRow {
    QString id;
    QString role; // user, assistant, reasoning, tool, system
    QString title; // the title row; empty for the user's and the assistant's messages
    QString content; // empty when only white space
    bool isError = false;
    // Per attachment: name, picture (a thumbnail address, or "" for a chip), image (its kind).
    QVariantList attachments;

    bool operator==(const MobileAgentMessageRow &) const = default;
};

MobileAgentMessageRow mobileAgentMessageRow(const AgentChatMessage &message);

// The timeline's bubbles, one row per message. A change of the session replaces only
// the rows whose message changed (a streamed reply updates its last row), so the list
// keeps every other delegate.
class MobileAgentTimelineModel : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The phone agent section's controller owns its timeline.")

public:
    enum Role { IdRole = Qt::UserRole + 1, MessageRoleRole, TitleRole, ContentRole, IsErrorRole, AttachmentsRole };

    using AgentKeyedListModel::AgentKeyedListModel;

    void setMessages(const QList<AgentChatMessage> &messages);
    const QList<MobileAgentMessageRow> &rows() const { return rows_; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<MobileAgentMessageRow> rows_;
};
