#pragma once

#include <QByteArray>
#include <QByteArrayList>

// A PDF file made of the given object bodies (numbered from 1, the first being the
// catalog), with a cross-reference table whose byte offsets are counted, so the engine
// opens it without any repair.
QByteArray pdfDocumentBytes(const QByteArrayList &objects);
