// Test seam of the decoder library, with Qt's types: the tests link the
// library itself to reach it.
#pragma once

#include <functional>
#include <memory>

class QIODevice;

// The source the decoder reads in place of the file itself, made from it (a
// source that stops delivering, as a hung network drive does). An empty
// function removes it.
using SoundSourceHook = std::function<std::unique_ptr<QIODevice>(QIODevice& file)>;
void SetSoundSourceHook(SoundSourceHook hook);
