#pragma once

#include "embedded/catalog/embedded_catalog.h"

#include <QList>
#include <QSet>
#include <QString>

// The sections of a board workbench, in the order the sidebar lists them.
enum class EmbeddedWorkspaceSection { overview, flash, agent, workshop };

// "overview", "flash", "agent", "workshop".
QString embeddedWorkspaceSectionName(EmbeddedWorkspaceSection section);
// "设备概览", "固件烧录", "OrvexCode AI", "创意工坊".
QString embeddedWorkspaceSectionTitle(EmbeddedWorkspaceSection section);
int embeddedWorkspaceSectionIcon(EmbeddedWorkspaceSection section);

// The sections a product shows, of those this build has views for: the overview only
// with an overview, the agent only with a source package, flash and workshop always.
QList<EmbeddedWorkspaceSection> embeddedWorkspaceSections(const EmbeddedProduct &product,
                                                          const QSet<EmbeddedWorkspaceSection> &hosted);

// The sections whose views this build has.
const QSet<EmbeddedWorkspaceSection> &hostedEmbeddedWorkspaceSections();
