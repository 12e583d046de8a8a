/*
 * Decides which sections a product's workbench shows and gives each its name, title and icon. The
 * name is the identifier that the session hands to views and matches again when one is chosen,
 * while the title is what the user reads. A section appears only if the product calls for it and
 * the hosted set contains it.
 */
#include "embedded/experience/workbench/embedded_workspace_section.h"

#include "embedded/experience/gallery/embedded_firmware_icon.h"

QString embeddedWorkspaceSectionName(EmbeddedWorkspaceSection section)
{
    // There is no default label, so a compiler with switch warnings can point here when a section
    // is added. A value outside the enum falls through to the empty string.
    switch (section) {
    case EmbeddedWorkspaceSection::overview: return QStringLiteral("overview");
    case EmbeddedWorkspaceSection::flash: return QStringLiteral("flash");
    case EmbeddedWorkspaceSection::agent: return QStringLiteral("agent");
    case EmbeddedWorkspaceSection::workshop: return QStringLiteral("workshop");
    }
    return {};
}

QString embeddedWorkspaceSectionTitle(EmbeddedWorkspaceSection section)
{
    switch (section) {
    case EmbeddedWorkspaceSection::overview: return QStringLiteral("设备概览");
    case EmbeddedWorkspaceSection::flash: return QStringLiteral("固件烧录");
    case EmbeddedWorkspaceSection::agent: return QStringLiteral("OrvexCode AI");
    case EmbeddedWorkspaceSection::workshop: return QStringLiteral("创意工坊");
    }
    return {};
}

int embeddedWorkspaceSectionIcon(EmbeddedWorkspaceSection section)
{
    switch (section) {
    case EmbeddedWorkspaceSection::overview: return 0xE1C1; // layout-dashboard
    case EmbeddedWorkspaceSection::flash: return EmbeddedIcons::flash;
    case EmbeddedWorkspaceSection::agent: return 0xE412; // sparkles (the entry draws the atom mark)
    case EmbeddedWorkspaceSection::workshop: return EmbeddedIcons::workshop;
    }
    return 0;
}

QList<EmbeddedWorkspaceSection> embeddedWorkspaceSections(const EmbeddedProduct &product,
                                                          const QSet<EmbeddedWorkspaceSection> &hosted)
{
    QList<EmbeddedWorkspaceSection> sections;
    // Both conditions must hold. The order of the calls below is the order of the list, and so of
    // the session's section index.
    const auto add = [&](EmbeddedWorkspaceSection section, bool shown) {
        if (shown && hosted.contains(section))
            sections.append(section);
    };
    add(EmbeddedWorkspaceSection::overview, product.overview.has_value());
    add(EmbeddedWorkspaceSection::flash, true);
    // With everything hosted, a product that has source packages but no overview gets flash,
    // agent, workshop.
    add(EmbeddedWorkspaceSection::agent, !product.sourcePackages.isEmpty());
    add(EmbeddedWorkspaceSection::workshop, true);
    return sections;
}

const QSet<EmbeddedWorkspaceSection> &hostedEmbeddedWorkspaceSections()
{
    // Built on the first call and returned by reference; the session copies it, so widening its
    // own set leaves this one unchanged.
    static const QSet<EmbeddedWorkspaceSection> hosted = {EmbeddedWorkspaceSection::overview, EmbeddedWorkspaceSection::flash,
                                                          EmbeddedWorkspaceSection::agent, EmbeddedWorkspaceSection::workshop};
    return hosted;
}
