#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>

// Work a decode's threads may do whenever one would otherwise wait for
// another (making the kept picture's pages resident, say), in pieces: each
// call does one and says whether any is left. The rings wait through it.
class IdleWork {
public:
    // Set before the threads start.
    void Set(std::function<bool()> work) { work_ = std::move(work); }

    // Waits under `lock` until `ready`, doing a piece of the work between
    // looks while there is some. Called from several threads at once.
    template <typename Ready>
    void Await(std::unique_lock<std::mutex>& lock, std::condition_variable& changed, Ready ready) {
        while (!ready()) {
            if (!work_ || !left_.load(std::memory_order_relaxed)) {
                changed.wait(lock, ready);
                return;
            }
            lock.unlock();
            bool more = false;
            try {
                more = work_();
            } catch (...) {
                more = false;
            }
            if (!more) left_.store(false, std::memory_order_relaxed);
            lock.lock();
        }
    }

private:
    std::function<bool()> work_;
    std::atomic<bool> left_{true};
};
