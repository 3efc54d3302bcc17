// The work one page may cause while it is read, styled, laid out and drawn, and the switch that
// abandons it. Every place where a page's work can grow charges it: the parser's allocations,
// the pruning of the parsed tree, litehtml's element building, selector matching and layout
// (through the container's hook), and the container's measuring and drawing. A charge over the
// budget, or after Cancel, throws CStop, which leaves litehtml's frames (its state is RAII) and
// ends the build; C code (the parser) asks ShouldStop instead and leaves by its own road.
#pragma once

#include <atomic>
#include <exception>

class CPageWork {
public:
    enum class Reason { Budget, Cancelled };
    class CStop : public std::exception {
    public:
        explicit CStop(Reason reason) : m_reason(reason) {}
        Reason Why() const { return m_reason; }
        const char* what() const noexcept override { return "page work stopped"; }

    private:
        Reason m_reason;
    };

    // construction
    explicit CPageWork(long long budget = kDefaultBudget) : m_nBudget(budget) {}
    CPageWork(const CPageWork&) = delete;
    CPageWork& operator=(const CPageWork&) = delete;

    // attributes
    long long Spent() const { return m_nSpent; }
    long long Budget() const { return m_nBudget; }
    bool IsCancelled() const { return m_bCancelled.load(std::memory_order_relaxed); }
    // The budget is spent or the work was abandoned: the caller stops.
    bool ShouldStop() const { return IsCancelled() || m_nSpent > m_nBudget; }

    // operations
    // Counts units of work on the thread doing it; throws CStop when it must end.
    void Charge(long long units = 1)
    {
        m_nSpent += units;
        if (ShouldStop())
            Stop();
    }
    // Ends the work that must stop (ShouldStop), saying why.
    [[noreturn]] void Stop() const { throw CStop(IsCancelled() ? Reason::Cancelled : Reason::Budget); }
    // From any thread: the work ends at its next charge.
    void Cancel() { m_bCancelled.store(true, std::memory_order_relaxed); }
    // A new stretch of work (the page laid out again) with a fresh budget.
    void Renew() { m_nSpent = 0; }

    // A unit (a box laid out, an inline placed, a selector step, a text measured) takes up to
    // some 0.5 us on the 64-bit build here, so that with the reading of a page at the size bounds
    // (some 2 s) any page ends within 5 s. The 205 KB page of quote tables takes about 1 million,
    // six nested tables around 2,000 words 3.5 million.
    static constexpr long long kDefaultBudget = 6000000;

private:
    std::atomic<bool> m_bCancelled { false };
    long long m_nSpent { 0 };
    const long long m_nBudget;
};
