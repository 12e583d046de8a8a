/*
 * Walks the UTF-16 text once and emits one keysym per code point, in text order.
 */
#include "workbench/remote_desktop/rfb_keysyms.h"

QList<quint32> rfbKeysymsForText(const QString &text)
{
    QList<quint32> keysyms;
    keysyms.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t codePoint = text.at(i).unicode();
        if (QChar::isHighSurrogate(codePoint) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            codePoint = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        // For example, U+00E9 stays 0xE9, while U+20AC becomes 0x10020AC.
        keysyms.append(codePoint < 256 ? quint32(codePoint) : 0x1000000u + quint32(codePoint));
    }
    return keysyms;
}
