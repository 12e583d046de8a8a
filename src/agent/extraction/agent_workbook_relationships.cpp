/*
 * Builds the map from relationship id to archive part that leads from a workbook's sheets to their
 * worksheets. Targets are resolved against the xl folder, and those that are external or lead out
 * of it are left out, so a lookup for them finds nothing.
 */
#include "agent/extraction/agent_workbook_relationships.h"

#include "agent/extraction/agent_xml_walk.h"

#include <QStringList>

namespace {

// POSIX normalisation of a relative path: "." dropped, ".." climbs where it can and is
// kept where it cannot.
QString normalizedPosix(const QString &path)
{
    QStringList parts;
    for (const QString &segment : path.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment == QLatin1String("."))
            continue;
        // "xl/../../a" drops xl at the first "..", keeps the second, and gives "../a".
        if (segment == QLatin1String("..") && !parts.isEmpty() && parts.last() != QLatin1String(".."))
            parts.removeLast();
        else
            parts.append(segment);
    }
    QString joined = parts.join(QLatin1Char('/'));
    if (path.endsWith(QLatin1Char('/')) && !joined.isEmpty())
        joined += QLatin1Char('/');
    return joined;
}

} // namespace

QString workbookPartForTarget(const QString &target)
{
    QString part;
    // "worksheets/sheet1.xml" and "/xl/worksheets/sheet1.xml" both give
    // "xl/worksheets/sheet1.xml". Only the relative form is normalised, so the check below also
    // refuses a "../" left in the others.
    if (target.startsWith(QLatin1Char('/')))
        part = target.mid(1);
    else if (target.startsWith(QLatin1String("xl/")))
        part = target;
    else
        part = normalizedPosix(QStringLiteral("xl/") + target);
    if (!part.startsWith(QLatin1String("xl/")) || part.contains(QLatin1String("../")))
        return {};
    return part;
}

QMap<QString, QString> workbookRelationships(const pugi::xml_document &relationships)
{
    QMap<QString, QString> map;
    AgentXmlWalk::forEachDescendant(relationships, [&](const pugi::xml_node &node) {
        if (AgentXmlWalk::localName(node) != "Relationship")
            return;
        const pugi::xml_attribute id = AgentXmlWalk::findAttribute(node, "Id");
        const pugi::xml_attribute target = AgentXmlWalk::findAttribute(node, "Target");
        if (!id || !target)
            return;
        const QString targetText = QString::fromUtf8(target.value());
        // A target with a scheme points outside the archive and has no part to read.
        if (targetText.contains(QLatin1String("://")))
            return;
        const QString part = workbookPartForTarget(targetText);
        // When an id occurs twice, the later usable target replaces the earlier one.
        if (!part.isEmpty())
            map.insert(QString::fromUtf8(id.value()), part);
    });
    return map;
}
