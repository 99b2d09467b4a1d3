/*
 * Reads the stored text as a Boolean or a number after trimming surrounding whitespace, so " 1 "
 * is true and " 2.5 " is 2.5.
 */
#include "RemoteConfigValue.h"

#include <QByteArray>

bool RemoteConfigValue::boolValue() const {
    const QByteArray lower = QByteArray::fromStdString(text).trimmed().toLower();
    return lower == "true" || lower == "yes" || lower == "on" || lower == "1";
}

double RemoteConfigValue::numberValue() const {
    bool ok = false;
    const double value = QByteArray::fromStdString(text).trimmed().toDouble(&ok);
    return ok ? value : 0.0;
}
