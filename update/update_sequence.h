// The flash update of the RF module, run on the worker thread of one update run.
#pragma once

#include <cstdint>

#include "update/update_services.h"
#include "update/update_state.h"

namespace vlx {

// Opens the unit port, runs every request of the update and the closing command, closes the
// port and returns the sequence result: -4 when the port could not be opened (after string
// 1006 was shown and closed), kErrSequenceRangeRefused for a range it cannot serve, otherwise
// the exchange result of the last RF request made.
//
// Get Boot Flg sets the boot flag to inner data byte 3 only when the result is positive, at
// least four inner data bytes arrived and inner data byte 2 is 0. The count of inner data
// bytes is the result (the size of the inner answer frame) less the 7 bytes of its header
// and sum; with fewer than four the flag keeps its value.
//
// Writes state.blocks_sent and state.blocks_verified (the requests with a positive result),
// both cleared when the sequence starts, and advances state.step_counter (never cleared here).
std::int32_t RunUpdateSequence(UpdateServices& services, SharedUpdateState& state);

// The worker's entry: runs the sequence, stores its result in the update status (release)
// and raises the finished flag as its very last action.
void UpdateWorker(UpdateServices& services, SharedUpdateState& state);

}  // namespace vlx
