/*
 * Checks how EventHook links handlers in front of an Event's current one and takes them out again.
 * A hook receives the handler it displaced as previous and decides itself whether and when to call
 * it. The tests pass a log string or a counter by reference through the chain, so its final
 * content shows which handlers ran and in what order.
 */
#include "platform/core/Event.h"

#include <QString>
#include <gtest/gtest.h>
#include <optional>

using namespace tarvik;

TEST(EventHook, ChainsInFrontAndRestoresOnDestruction) {
    Event<QString&> event;
    event = [](QString& log) { log += u"original;"; };
    {
        EventHook<QString&> hook(event, [](const auto& previous, QString& log) {
            log += u"hook;";
            previous(log);
        });
        QString log;
        event(log);
        EXPECT_EQ(log, u"hook;original;");
    }
    QString log;
    event(log);
    EXPECT_EQ(log, u"original;");
}

TEST(EventHook, EarlierHookGoneKeepsLaterChainWorking) {
    Event<QString&> event;
    event = [](QString& log) { log += u"original;"; };
    auto first =
        std::make_optional<EventHook<QString&>>(event, [](const auto& previous, QString& log) {
            log += u"first;";
            previous(log);
        });
    EventHook<QString&> second(event, [](const auto& previous, QString& log) {
        log += u"second;";
        previous(log);
    });
    // Takes out the middle link while second still sits in front of it, so second's previous has
    // to lead straight to the original handler from now on.
    first.reset();
    QString log;
    event(log);
    EXPECT_EQ(log, u"second;original;");
    second.reset();
    log.clear();
    event(log);
    EXPECT_EQ(log, u"original;");
}

TEST(EventHook, HookOnEmptyEventAndRehookDoesNotChainToItself) {
    Event<int&> event;
    EventHook<int&> hook;
    for (int i = 0; i < 3; ++i) {
        // The event has no handler of its own, hence the test of previous. If an earlier pass
        // stayed linked, calls would end above 1.
        hook.hook(event, [](const auto& previous, int& calls) {
            ++calls;
            if (previous) {
                previous(calls);
            }
        });
    }
    int calls = 0;
    event(calls);
    EXPECT_EQ(calls, 1);
}
