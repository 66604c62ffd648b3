#pragma once

#include <QtGlobal>
#include <functional>

// Told how far a decode has read its file: the position reached and the
// file's size, -1 when unknown. Always called on the thread that decodes,
// which may paint.
using DecodeProgress = std::function<void(qint64 position, qint64 size)>;
