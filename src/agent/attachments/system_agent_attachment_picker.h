#pragma once

#include "agent/attachments/agent_attachment_picker.h"
#include "agent/attachments/agent_attachment_reader.h"
#include "agent/attachments/agent_file_open_dialog.h"

#include <memory>

// The picker over the system file-open dialog, feeding the attachment reader.
class SystemAgentAttachmentPicker : public AgentAttachmentPicker {
public:
    explicit SystemAgentAttachmentPicker(std::shared_ptr<AgentFileOpenDialog> dialog);

    QCoro::Task<AgentAttachmentPickResult> pick(QList<AgentAttachment> existing) override;

    // A chosen file's bytes: what the dialog delivered, else the file read from disk
    // (at most one byte more than the largest file the reader accepts, so a huge
    // file still gets its size notice without being loaded whole); none on failure.
    static QCoro::Task<std::optional<QByteArray>> readBytes(AgentPickedFile file);

private:
    std::shared_ptr<AgentFileOpenDialog> dialog_;
    AgentAttachmentReader reader_;
};
