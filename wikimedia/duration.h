#pragma once

#include <QString>

// "1 min 20 s", "45 s": a duration as the progress line and the messages of waits show it.
QString durationText(qint64 msec);
