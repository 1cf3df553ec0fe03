// A scope guard: runs its clean-up when a failing path leaves the scope; the success path
// calls release() once ownership has been handed on.
#pragma once

namespace wmfsrc {

template <class CleanUp> class ScopeGuard {
public:
    explicit ScopeGuard(CleanUp cleanUp) : cleanUp_(cleanUp) {}
    ScopeGuard(const ScopeGuard &) = delete;
    ScopeGuard &operator=(const ScopeGuard &) = delete;
    ~ScopeGuard()
    {
        if (armed_)
            cleanUp_();
    }
    void release() { armed_ = false; }

private:
    CleanUp cleanUp_;
    bool armed_ = true;
};

} // namespace wmfsrc
