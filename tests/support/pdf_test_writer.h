#pragma once

#include "pdf/pdf_document_bytes.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QFile>

#include <stdexcept>

// PDF files for tests: pages of text lines in a standard font, with a correct
// cross-reference table; an empty line list makes a page without a text layer.
namespace PdfTestWriter {

inline QByteArray escaped(const QByteArray &text)
{
    QByteArray out;
    for (char c : text) {
        if (c == '(' || c == ')' || c == '\\')
            out += '\\';
        out += c;
    }
    return out;
}

inline QByteArray pdfWithPages(const QList<QByteArrayList> &pages)
{
    // Objects: 1 catalog, 2 pages, 3 font, then per page its page object and content.
    QByteArrayList objects = {"<< /Type /Catalog /Pages 2 0 R >>", QByteArray(),
                              "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    QByteArray kids;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const int pageObject = int(objects.size() + 1);
        kids += QByteArray::number(pageObject) + " 0 R ";
        QByteArray content = "BT /F1 10 Tf 40 780 Td 12 TL\n";
        for (const QByteArray &line : pages[i])
            content += "(" + escaped(line) + ") Tj T*\n";
        content += "ET";
        if (pages[i].isEmpty())
            content = "0 0 1 rg 50 50 100 100 re f";
        objects.append("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 3 0 R >> >> "
                       "/Contents " + QByteArray::number(pageObject + 1) + " 0 R >>");
        objects.append("<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream");
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages.size()) + " >>";

    return pdfDocumentBytes(objects);
}

// The document run through qpdf with the given arguments (for example encryption).
inline QByteArray throughQpdf(const QByteArray &pdf, const QStringList &arguments)
{
    QTemporaryDir dir;
    QFile in(dir.filePath(QStringLiteral("in.pdf")));
    in.open(QIODevice::WriteOnly);
    in.write(pdf);
    in.close();
    QProcess qpdf;
    qpdf.start(QStringLiteral("qpdf"), arguments + QStringList{in.fileName(), dir.filePath(QStringLiteral("out.pdf"))});
    if (!qpdf.waitForFinished(60000) || (qpdf.exitCode() != 0 && qpdf.exitCode() != 3))
        throw std::runtime_error("qpdf failed");
    QFile out(dir.filePath(QStringLiteral("out.pdf")));
    out.open(QIODevice::ReadOnly);
    return out.readAll();
}

} // namespace PdfTestWriter
