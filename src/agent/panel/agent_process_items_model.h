#pragma once

#include "agent/panel/agent_work_process.h"

#include "agent/panel/agent_keyed_list_model.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

// The steps inside one work-process card: single steps and read groups, keyed by their
// first message's id and updated in place, so a tool card keeps its open state while
// the run grows.
class AgentProcessItemsModel : public AgentKeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by AgentTimelineModel.processItems")

public:
    enum Role { KeyRole = Qt::UserRole + 1, KindRole, MessageRole, MessagesRole, StatusRole, LastRole };

    explicit AgentProcessItemsModel(QObject *parent = nullptr);

    void setMessages(const QList<AgentChatMessage> &messages);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<AgentWorkProcess::DisplayItem> &items() const { return items_; }

private:
    QList<AgentWorkProcess::DisplayItem> items_;
    QString lastMessageId_;
};
