#pragma once

#include <QPdfDocument>
#include <QString>

// The engine's reason for a document it could not open, as a user-facing sentence.
QString pdfEngineErrorText(QPdfDocument::Error error);
