#pragma once
// Writing runs of rows gathered per column, one image row at a time: in `row`, the pixels
// c = first .. last whose run [lo[c], hi[c]] holds y take v; the others stay. An empty run has
// lo > hi. The row goes by in order, so a dense trace costs one pass over the rows it covers
// instead of a cache miss per pixel down its columns.
#include <cstdint>
#include <vector>

using TRowSweep = void (*)(uint32_t* row, const int32_t* lo, const int32_t* hi, int64_t first, int64_t last,
                           int32_t y, uint32_t v);

// The sweeps this processor can run, each giving the same pixels; the widest last.
std::vector<TRowSweep> AvailableRowSweeps();
// The widest of them.
TRowSweep FastestRowSweep();
