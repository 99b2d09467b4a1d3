/*
 * Formats fresh random QUuid values as 36-character strings without braces, in lower or upper
 * case.
 */
#include "Uuid.h"

#include <QUuid>

namespace uuid {

std::string lower() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower().toStdString(); }

std::string upper() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

}  // namespace uuid
