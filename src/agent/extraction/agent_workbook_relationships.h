#pragma once

#include <QMap>
#include <QString>

namespace pugi {
class xml_document;
}

// Relationship id → worksheet part name of a workbook's relationship part. Only targets
// that stay inside "xl/" are kept; web addresses and paths climbing out are dropped.
QMap<QString, QString> workbookRelationships(const pugi::xml_document &relationships);

// "worksheets/sheet1.xml" → "xl/worksheets/sheet1.xml", "/xl/a.xml" → "xl/a.xml";
// empty when the target is not a part inside "xl/".
QString workbookPartForTarget(const QString &target);
