#pragma once

#include <QString>
#include <string>

// The first count user-perceived characters of a text, or the whole text when it is shorter.
// A negative count gives an empty text.
QString prefixCharacters(const QString& text, int count);
std::string prefixCharacters(const std::string& text, int count);
