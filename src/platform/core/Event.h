#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace tarvik {

// A single-handler event, as the components publish them (BeforeEdit, AfterScroll,
// OnChange, ...). Assigning replaces the handler; a component that wants to watch
// keeps the handler already assigned and calls it as well (see EventHook).
template <typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() = default;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    Event& operator=(Handler handler) {
        m_handler = std::move(handler);
        return *this;
    }
    explicit operator bool() const { return bool(m_handler); }
    const Handler& handler() const { return m_handler; }

    // Calls the handler when one is assigned.
    void operator()(Args... args) const {
        if (m_handler) {
            m_handler(std::forward<Args>(args)...);
        }
    }

private:
    Handler m_handler;
};

// Chains a handler in front of an event's current one for its own lifetime: the new
// handler receives the previous one to call. Destroying it (or reset()) restores the
// previous handler when the event still holds ours; when somebody chained after us,
// our link becomes a pass-through so the later chain keeps reaching the earlier one.
template <typename... Args>
class EventHook {
public:
    using Previous = typename Event<Args...>::Handler;
    using Chained = std::function<void(const Previous& previous, Args...)>;

    EventHook() = default;
    EventHook(Event<Args...>& event, Chained handler) { hook(event, std::move(handler)); }
    EventHook(const EventHook&) = delete;
    EventHook& operator=(const EventHook&) = delete;
    ~EventHook() { reset(); }

    void hook(Event<Args...>& event, Chained handler) {
        reset();
        m_event = &event;
        m_state = std::make_shared<State>();
        m_state->previous = event.handler();
        m_state->handler = std::move(handler);
        event = Link{m_state};
    }

    bool isHooked() const { return m_event != nullptr; }

    // Lets go of the event without touching it, for when its owner is already gone.
    void release() {
        m_state.reset();
        m_event = nullptr;
    }

    void reset() {
        if (!m_event) {
            return;
        }
        const Link* current = m_event->handler().template target<Link>();
        if (current && current->state == m_state) {
            *m_event = m_state->previous;
        } else {
            m_state->handler = nullptr;
        }
        m_state.reset();
        m_event = nullptr;
    }

private:
    struct State {
        Previous previous;
        Chained handler;
    };
    struct Link {
        std::shared_ptr<State> state;
        void operator()(Args... args) const {
            if (state->handler) {
                state->handler(state->previous, std::forward<Args>(args)...);
            } else if (state->previous) {
                state->previous(std::forward<Args>(args)...);
            }
        }
    };
    Event<Args...>* m_event = nullptr;
    std::shared_ptr<State> m_state;
};

} // namespace tarvik
