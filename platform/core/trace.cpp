/*
 * Defines the three trace categories; their QtWarningMsg threshold leaves debug messages off by
 * default.
 */
#include "trace.h"

Q_LOGGING_CATEGORY(lcPaint, "fibwright.paint", QtWarningMsg)
Q_LOGGING_CATEGORY(lcRequest, "fibwright.request", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFrame, "fibwright.frame", QtWarningMsg)
