/*
 * Carries rows from one worker thread to the creating thread through a fixed ring. Its counters
 * only grow, and each picks its slot by taking it modulo the slot count. The worker fills a slot
 * while fewer than slots_ rows are out, and the taker holds at most slots_ minus one. Stop, Finish
 * or the destructor joins the worker.
 */
#include "RowRing.h"

#include <algorithm>
#include <system_error>

RowRing::RowRing(std::size_t rowBytes, int slotCount)
    : rowBytes_(rowBytes),
      slots_(slotCount),
      rows_(rowBytes * std::size_t(slotCount > 1 ? slotCount : 0)) {}

RowRing::~RowRing() {
    Stop();
}

bool RowRing::Start(std::function<bool(RowRing&)> make) {
    if (!IsValid() || worker_.joinable()) return false;
    try {
        worker_ = std::thread([this, make = std::move(make)] {
            bool made = false;
            try {
                made = make(*this);
            } catch (...) {
                made = false;
            }
            const std::lock_guard lock(mutex_);
            ended_ = true;
            succeeded_ = made;
            changed_.notify_all();
        });
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

std::uint8_t* RowRing::Claim() {
    std::unique_lock lock(mutex_);
    // With 4 slots and none given back, the fifth Claim waits here until the taker gives one back.
    idle_.Await(lock, changed_,
                [this] { return stopped_ || published_ - givenBack_ < std::uint64_t(slots_); });
    if (stopped_) return nullptr;
    return rows_.Data() + rowBytes_ * std::size_t(published_ % std::uint64_t(slots_));
}

void RowRing::Publish() {
    const std::lock_guard lock(mutex_);
    ++published_;
    changed_.notify_all();
}

std::uint8_t* RowRing::Take() {
    std::unique_lock lock(mutex_);
    // One slot stays with the worker, so that holding rows never stalls it
    // for good.
    if (taken_ - givenBack_ >= std::uint64_t(slots_ - 1)) return nullptr;
    idle_.Await(lock, changed_, [this] { return ended_ || published_ > taken_; });
    // Rows published before the worker ended are still handed out before this returns null.
    if (published_ <= taken_) return nullptr;
    return rows_.Data() + rowBytes_ * std::size_t(taken_++ % std::uint64_t(slots_));
}

void RowRing::GiveBack() {
    const std::lock_guard lock(mutex_);
    if (givenBack_ == taken_) return;
    ++givenBack_;
    changed_.notify_all();
}

bool RowRing::Succeeded() {
    Join();
    return succeeded_;
}

bool RowRing::Finish() {
    while (Take()) GiveBack();
    return Succeeded();
}

int RowRing::SlotsFor(std::size_t rowBytes, std::size_t ringBytes, int most) {
    return int(std::clamp<std::size_t>(ringBytes / std::max<std::size_t>(rowBytes, 1), 4,
                                       std::size_t(most)));
}

void RowRing::Stop() {
    {
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        changed_.notify_all();
    }
    Join();
}

void RowRing::Join() {
    if (worker_.joinable()) worker_.join();
}
