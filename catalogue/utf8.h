#pragma once

#include <QByteArray>
#include <QByteArrayView>

// UTF-8 helpers that never reject input: a byte that does not start a complete sequence counts as one
// character, so names with broken encoding still behave predictably.
namespace Utf8 {

// Length in bytes of the character starting at s[pos] (1 for an incomplete or invalid sequence).
qsizetype charLength(QByteArrayView s, qsizetype pos);

qsizetype codePointCount(QByteArrayView s);

// The bytes of `count` characters starting after the first `first` characters (clamped to the text).
QByteArray mid(QByteArrayView s, qsizetype first, qsizetype count = -1);

// Removes control codes, spaces, DEL, C1 controls, NBSP, figure space, LRM/RLM, the ellipsis and
// the byte-order mark from both ends.
QByteArray trimmed(QByteArrayView s);

} // namespace Utf8
