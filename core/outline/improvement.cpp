// Late acceptance hill climbing (Burke and Bykov) over the order of the copies and their turns:
// a candidate is taken when it is no worse than the current solution or than the one of a fixed
// number of steps ago, which lets the search cross the plateaus that a strip's length has
// (most changes leave it as it is) without a temperature to tune.
#include "outline/improvement.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace tarnis::outline {

namespace {

// SplitMix64: a candidate's random numbers from the seed and its number alone.
std::uint64_t mixed(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() { return mixed(state_++); }
    // From 0 to n - 1.
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

// What a candidate costs besides its clips (making it, finding each copy's position, handing it
// to the other thread), in the same units: without it a sheet of a few copies, whose clips read
// few vertices, would take thousands of times as many steps as a large one for the same budget.
std::uint64_t candidateWork(std::size_t copies) {
    return 2000 + 200 * static_cast<std::uint64_t>(copies);
}

// The search ends early after this many steps without a better placement: a few copies have
// few orders worth trying, and the late acceptance's wandering has settled long before. A larger
// budget waits longer in proportion, so that more effort is never less search.
std::uint64_t stallSteps(std::size_t copies, std::uint64_t budget) {
    const std::uint64_t budgets =
        std::max<std::uint64_t>(1, budget / placement_settings::kDefaultEffort);
    return (500 + 20 * static_cast<std::uint64_t>(copies)) * budgets;
}

struct Solution {
    std::vector<int> order;
    std::vector<int> turns;  // per copy: from 0, or -1 for the placer's choice
    placed_order result;
    double cost = std::numeric_limits<double>::infinity();
};

// Fewer sheets first, then less of the last one; then, a little, copies higher up on average,
// so that the search can tell apart the many placements of the same length.
double costOf(const placed_order& p) {
    const double copies = static_cast<double>(std::max<std::size_t>(1, p.placed.copies.size()));
    return p.placed.sheets * 1e9 + p.placed.lastSheetExtent + 1e-3 * p.bottoms / copies;
}

void swapCopies(Solution& s, Random& random) {
    const std::size_t n = s.order.size();
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::size_t i = random.below(n), j = random.below(n);
        if (s.order[i] == s.order[j] && s.turns[i] == s.turns[j]) continue;
        std::swap(s.order[i], s.order[j]);
        std::swap(s.turns[i], s.turns[j]);
        return;
    }
}

void moveCopy(Solution& s, Random& random) {
    const std::size_t n = s.order.size();
    const std::size_t from = random.below(n), to = random.below(n);
    if (from == to) return;
    const int design = s.order[from], turn = s.turns[from];
    s.order.erase(s.order.begin() + static_cast<std::ptrdiff_t>(from));
    s.turns.erase(s.turns.begin() + static_cast<std::ptrdiff_t>(from));
    s.order.insert(s.order.begin() + static_cast<std::ptrdiff_t>(to), design);
    s.turns.insert(s.turns.begin() + static_cast<std::ptrdiff_t>(to), turn);
}

// A copy's turn fixed to another one, or left to the placer again.
void turnCopy(Solution& s, Random& random, int turnCount) {
    const std::size_t i = random.below(s.order.size());
    const int choice = static_cast<int>(random.below(static_cast<std::size_t>(turnCount) + 1)) - 1;
    s.turns[i] = choice == s.turns[i] ? (choice + 2) % (turnCount + 1) - 1 : choice;
}

// A neighbour of the current solution: two copies swapped, one moved, or one turned.
Solution neighbour(const Solution& current, Random& random, int turnCount) {
    Solution next{current.order, current.turns, {}, std::numeric_limits<double>::infinity()};
    const std::size_t kind = random.below(turnCount > 1 ? 3 : 2);
    if (kind == 0)
        swapCopies(next, random);
    else if (kind == 1)
        moveCopy(next, random);
    else
        turnCopy(next, random, turnCount);
    return next;
}

// The solution placed, resuming from `from`'s trail where their orders agree.
void evaluate(const OrderPlacer& placer, const PlacementTrail* from, Solution& s) {
    try {
        s.result = placer.placeResuming(s.order, s.turns, from);
        s.cost = costOf(s.result);
    } catch (const design_does_not_fit&) {
        // A turn that has no room even on an empty sheet: never taken.
        s.cost = std::numeric_limits<double>::infinity();
        s.result.work = s.order.size();
    }
}

// A second thread that evaluates one solution while the caller's evaluates another.
class Helper {
public:
    explicit Helper(const OrderPlacer& placer) : placer_(placer), thread_([this] { run(); }) {}
    ~Helper() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;

    void start(const PlacementTrail* from, Solution& s) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            from_ = from;
            job_ = &s;
        }
        wake_.notify_all();
    }

    void wait() {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return job_ == nullptr; });
    }

private:
    void run() {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || job_ != nullptr; });
            if (stop_) return;
            lock.unlock();
            evaluate(placer_, from_, *job_);
            lock.lock();
            job_ = nullptr;
            done_.notify_all();
        }
    }

    const OrderPlacer& placer_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const PlacementTrail* from_ = nullptr;
    Solution* job_ = nullptr;
    bool stop_ = false;
    std::thread thread_;
};

// How many steps back the late acceptance compares with.
constexpr std::size_t kHistory = 40;
// Candidates evaluated at each step (whatever the number of threads).
constexpr std::size_t kPerStep = 2;

}  // namespace

bool betterPlacement(const placement& a, const placement& b) {
    if (a.sheets != b.sheets) return a.sheets < b.sheets;
    return a.lastSheetExtent < b.lastSheetExtent - 1e-6;
}

placement improvedPlacement(const OrderPlacer& placer, const std::vector<int>& order,
                            const improvement_settings& settings) {
    Solution current{order, std::vector<int>(order.size(), -1), {}, 0};
    evaluate(placer, nullptr, current);
    placement best = current.result.placed;
    if (settings.budget == 0 || order.size() < 2) return best;
    std::vector<double> history(kHistory, current.cost);
    std::unique_ptr<Helper> helper;
    if (settings.threads > 1) helper = std::make_unique<Helper>(placer);

    std::uint64_t spent = current.result.work;
    std::uint64_t lastGain = 0;
    const std::uint64_t stall = stallSteps(order.size(), settings.budget);
    for (std::uint64_t step = 0; spent < settings.budget && step - lastGain < stall; ++step) {
        Solution candidates[kPerStep];
        for (std::size_t k = 0; k < kPerStep; ++k) {
            Random random(mixed(settings.seed) ^ mixed(step * kPerStep + k));
            candidates[k] = neighbour(current, random, placer.turns());
        }
        const PlacementTrail* from = current.result.trail.get();
        if (helper) {
            helper->start(from, candidates[1]);
            evaluate(placer, from, candidates[0]);
            helper->wait();
        } else {
            for (Solution& c : candidates) evaluate(placer, from, c);
        }

        Solution* chosen = &candidates[0];
        for (Solution& c : candidates) {
            spent += c.result.work + candidateWork(order.size());
            if (c.cost < chosen->cost) chosen = &c;
        }
        double& late = history[step % kHistory];
        if (chosen->cost <= current.cost || chosen->cost < late) {
            current = std::move(*chosen);
            if (betterPlacement(current.result.placed, best)) {
                best = current.result.placed;
                lastGain = step;
            }
        }
        late = current.cost;
        if (settings.progress)
            settings.progress(
                std::min(1.0, static_cast<double>(spent) / static_cast<double>(settings.budget)));
    }
    return best;
}

}  // namespace tarnis::outline
