// The parallel loops of the analyses. Every index of a loop is computed by
// exactly one thread, start to end, in the order a single thread would use,
// so results are the same bits for every thread count.
//
// The thread count is ZELK_THREADS when set (at least 1), else the machine's
// cores. Work handed to the threads must not touch the screen, files or
// paged arrays: the caller gathers results and does those on its own thread.
#pragma once
#include <functional>

namespace platform {

// Threads the parallel loops use.
[[nodiscard]] int threadCount();
// Tests: a fixed count instead of ZELK_THREADS and the cores (0: back to those).
void setThreadCount(int count);

// Calls body(i) for i = 0 .. count - 1, index i on thread i mod threads;
// returns when all are done. One thread (or count < 2) runs them in order here.
void parallelFor(int count, const std::function<void(int)>& body);

// Calls work(i) for i = 0 .. count - 1, each index wholly on one thread,
// taken in increasing order by whichever thread is free, and finish(i) on
// this thread in increasing order as soon as work(i) is done, so that the
// results of earlier indices are handed on while later ones are computed.
// An index is taken only while it is below the first unfinished one plus
// `window`, so a caller that keeps the results of index i in slot
// i mod window never has two of them in one slot. One thread runs
// work(i), finish(i) in turn.
void orderedParallelFor(int count, int window, const std::function<void(int)>& work,
                        const std::function<void(int)>& finish);

}  // namespace platform
