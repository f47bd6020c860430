#include "update/run_under_way.h"

#include <atomic>

namespace vlx {
namespace {

static_assert(std::atomic<int>::is_always_lock_free, "read by a signal handler");
std::atomic<int> g_runs_under_way{0};

}  // namespace

RunUnderWay::RunUnderWay() noexcept { g_runs_under_way.fetch_add(1, std::memory_order_seq_cst); }

RunUnderWay::~RunUnderWay() { g_runs_under_way.fetch_sub(1, std::memory_order_seq_cst); }

bool AnyRunUnderWay() noexcept { return g_runs_under_way.load(std::memory_order_seq_cst) != 0; }

}  // namespace vlx
