// The watchdog of a service's calls, on its own: a cancel that takes long (on PostgreSQL
// it is a round trip to the database) must not hold up the other sessions' calls.
#include "appserver/net/CallWatchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace tarvik::appserver::net {
namespace {

using namespace std::chrono_literals;

// A server whose cancel waits until the test lets it go, or gives up after a while.
class HeldCancelServer : public IAppServer {
public:
    DataPacket AS_GetRecords(const QString&, const QString&, const ParamList&) override {
        return {};
    }
    ApplyResult AS_ApplyUpdates(const QString&, const Delta&, int) override { return {}; }
    QStringList AS_GetProviderNames() override { return {}; }
    QVariant invoke(const QString&, QVariantList&) override { return {}; }

    void cancelCall() override {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        if (m_changed.wait_for(lock, 5s, [this] { return m_released; })) {
            m_releasedInTime = true;
        }
    }
    bool waitUntilCancelling() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 5s, [this] { return m_entered; });
    }
    void release() {
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }
    bool releasedInTime() {
        std::lock_guard lock(m_mutex);
        return m_releasedInTime;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
    bool m_releasedInTime = false;
};

// Two connected sockets standing for a client that is still there.
struct OpenClient {
    int ends[2] = {-1, -1};
    OpenClient() { EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0); }
    ~OpenClient() {
        ::close(ends[0]);
        ::close(ends[1]);
    }
};

TEST(CallWatchdogTest, ASlowCancelHoldsUpNoOtherSessionsCall) {
    std::atomic<bool> stopping = false;
    CallWatchdog watchdog(stopping);
    HeldCancelServer late;
    HeldCancelServer other;
    OpenClient lateClient;
    OpenClient otherClient;
    {
        const CallWatchdog::Watch timedOut(&watchdog, late, lateClient.ends[0], 0);
        ASSERT_TRUE(late.waitUntilCancelling());
        {
            // Another session starts and ends a call while the cancel is still running.
            const CallWatchdog::Watch call(&watchdog, other, otherClient.ends[0], 60000);
            EXPECT_EQ(call.reason(), CallWatchdog::Reason::None);
        }
        late.release();
        EXPECT_EQ(timedOut.reason(), CallWatchdog::Reason::TimedOut);
    }
    EXPECT_TRUE(late.releasedInTime())
        << "the other session's call waited for the cancel of the timed-out one";
}

TEST(CallWatchdogTest, ACallEndingDuringItsCancelWaitsForTheCancelToReturn) {
    std::atomic<bool> stopping = false;
    auto watchdog = std::make_unique<CallWatchdog>(stopping);
    auto server = std::make_unique<HeldCancelServer>();
    OpenClient client;
    std::thread letGo;
    {
        const CallWatchdog::Watch timedOut(watchdog.get(), *server, client.ends[0], 0);
        ASSERT_TRUE(server->waitUntilCancelling());
        letGo = std::thread([&] {
            std::this_thread::sleep_for(50ms);
            server->release();
        });
    }
    // The watch is gone only after the cancel returned: the server may go now.
    EXPECT_TRUE(server->releasedInTime());
    letGo.join();
    server.reset();
    watchdog.reset();
}

} // namespace
} // namespace tarvik::appserver::net
