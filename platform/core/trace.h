#pragma once
#include <QLoggingCategory>

// Diagnostic traces, all off unless QT_LOGGING_RULES turns them on, e.g.
//   QT_LOGGING_RULES="fibwright.*.debug=true" fibwright
// fibwright.paint:   a window's first frame after it was shown ("first frame: <name>")
// fibwright.request: user requests as they begin and end ("begin: <what>", "end: <what>")
// fibwright.frame:   each picture of the talking face as it is put on screen ("frame: A", "frame: B",
//                    "frame: balloon")
// fibwright.place:   each centring, with the monitor and the frame it went by ("centred: <name> ..."),
//                    what the window manager answered, and each correction once mapped ("centred
//                    again: <name>, ..."); made in platform/placement, which core cannot see
Q_DECLARE_LOGGING_CATEGORY(lcPaint)
Q_DECLARE_LOGGING_CATEGORY(lcRequest)
Q_DECLARE_LOGGING_CATEGORY(lcFrame)
