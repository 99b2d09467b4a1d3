/*
 * Prefixes by grapheme; the std::string overload goes through QString, so its text is read and
 * written as UTF-8.
 */
#include "StringPrefix.h"

#include "Widgets/Graphemes.h"

QString prefixCharacters(const QString& text, int count) { return ui::graphemes::prefix(text, count); }

std::string prefixCharacters(const std::string& text, int count) {
    return prefixCharacters(QString::fromStdString(text), count).toStdString();
}
