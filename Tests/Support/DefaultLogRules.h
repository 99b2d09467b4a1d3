#pragma once

#include <QLoggingCategory>
#include <QString>

// The logging rules of a plain launch (no OXU_DEBUG, no QT_LOGGING_RULES) for the life of the
// object: the test main turns every line on, which would hide whether a line shows by default.
struct DefaultLogRules {
    DefaultLogRules() { QLoggingCategory::setFilterRules(QString()); }
    ~DefaultLogRules() { QLoggingCategory::setFilterRules(QStringLiteral("oxu.trace=true")); }
    DefaultLogRules(const DefaultLogRules&) = delete;
    DefaultLogRules& operator=(const DefaultLogRules&) = delete;
};
