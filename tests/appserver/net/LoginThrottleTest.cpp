#include "appserver/net/LoginThrottle.h"
#include "appserver/net/ConnectionAdmission.h"

#include <gtest/gtest.h>

namespace tarvik::appserver::net {
namespace {

// A sequence of login outcomes at given times, and what the throttle must answer.
struct Attempt {
    qint64 atMs;
    QString user;
    QString address;
    bool correct;
    int expectedDelayMs;  // for a wrong password; ignored for a correct one
    bool expectedRefused; // refused before its password is checked
};

struct ThrottleCase {
    const char* name;
    std::vector<Attempt> attempts;
};

LoginThrottleSettings caseSettings() {
    LoginThrottleSettings s;
    s.failureDelayMs = 100;
    s.maxFailureDelayMs = 800;
    s.failuresPerConnection = 100; // the connections of this table never close
    s.failuresPerUser = 4;
    s.failuresPerAddress = 6;
    s.failureWindowSeconds = 60;
    s.lockoutSeconds = 30;
    return s;
}

const QString kA = QStringLiteral("10.0.0.1");
const QString kB = QStringLiteral("10.0.0.2");

class LoginThrottleTable : public ::testing::TestWithParam<ThrottleCase> {};

TEST_P(LoginThrottleTable, DelaysThenRefuses) {
    qint64 now = 0;
    LoginThrottle throttle(caseSettings(), [&] { return now; });
    int step = 0;
    for (const Attempt& a : GetParam().attempts) {
        now = a.atMs;
        const QString refusal = throttle.refusal(a.user, a.address);
        EXPECT_EQ(!refusal.isEmpty(), a.expectedRefused)
            << "attempt " << step << ": " << refusal.toStdString();
        if (refusal.isEmpty()) {
            if (a.correct) {
                throttle.succeeded(a.user, a.address);
            } else {
                EXPECT_EQ(throttle.failed(a.user, a.address, 1), a.expectedDelayMs)
                    << "attempt " << step;
            }
        }
        ++step;
    }
}

const QString kAna = QStringLiteral("ana");
const QString kLuis = QStringLiteral("luis");

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LoginThrottleTable,
    ::testing::Values(ThrottleCase{"DelayDoublesWithEachFailure",
                                   {{0, kAna, kA, false, 100, false},
                                    {1, kAna, kA, false, 200, false},
                                    {2, kAna, kA, false, 400, false}}},
                      ThrottleCase{"TheUserIsLockedOutFromTheFailingAddressOnly",
                                   {{0, kAna, kA, false, 100, false},
                                    {1, kAna, kA, false, 200, false},
                                    {2, kAna, kA, false, 400, false},
                                    {3, kAna, kA, false, 800, false},
                                    {4, kAna, kA, true, 0, true},
                                    {5, kAna, kB, true, 0, false},
                                    {6, kAna, kA, true, 0, true}}},
                      ThrottleCase{"GuessesSpreadOverAddressesAreSlowedButNeverLockTheUser",
                                   {{0, kAna, QStringLiteral("10.0.1.1"), false, 100, false},
                                    {1, kAna, QStringLiteral("10.0.1.2"), false, 200, false},
                                    {2, kAna, QStringLiteral("10.0.1.3"), false, 400, false},
                                    {3, kAna, QStringLiteral("10.0.1.4"), false, 800, false},
                                    {4, kAna, QStringLiteral("10.0.1.5"), false, 800, false},
                                    {5, kAna, kA, true, 0, false}}},
                      ThrottleCase{"TheLockoutEndsAfterItsTime",
                                   {{0, kAna, kA, false, 100, false},
                                    {1, kAna, kA, false, 200, false},
                                    {2, kAna, kA, false, 400, false},
                                    {3, kAna, kA, false, 800, false},
                                    {29000, kAna, kA, true, 0, true},
                                    {30004, kAna, kA, true, 0, false}}},
                      ThrottleCase{"TheAddressIsLockedOutForEveryUser",
                                   {{0, QStringLiteral("u1"), kA, false, 100, false},
                                    {1, QStringLiteral("u2"), kA, false, 200, false},
                                    {2, QStringLiteral("u3"), kA, false, 400, false},
                                    {3, QStringLiteral("u4"), kA, false, 800, false},
                                    {4, QStringLiteral("u5"), kA, false, 800, false},
                                    {5, QStringLiteral("u6"), kA, false, 800, false},
                                    {6, kLuis, kA, true, 0, true},
                                    {7, kLuis, kB, true, 0, false}}},
                      ThrottleCase{"UserNamesDifferingInCaseAndSpacesAreOneUser",
                                   {{0, QStringLiteral("ana"), kA, false, 100, false},
                                    {1, QStringLiteral(" ANA "), kA, false, 200, false},
                                    {2, QStringLiteral("Ana"), kA, false, 400, false},
                                    {3, QStringLiteral("aNa"), kA, false, 800, false},
                                    {4, QStringLiteral("ana"), kA, true, 0, true}}},
                      ThrottleCase{"ASuccessForgetsTheUsersFailuresButNotTheAddresses",
                                   {{0, kAna, kA, false, 100, false},
                                    {1, kAna, kA, false, 200, false},
                                    {2, kAna, kA, true, 0, false},
                                    {3, kAna, kB, false, 100, false},
                                    {4, kLuis, kA, false, 400, false}}},
                      ThrottleCase{"FailuresOutsideTheWindowAreForgotten",
                                   {{0, kAna, kA, false, 100, false},
                                    {1, kAna, kA, false, 200, false},
                                    {2, kAna, kA, false, 400, false},
                                    {70000, kAna, kA, false, 100, false}}}),
    [](const ::testing::TestParamInfo<ThrottleCase>& row) { return std::string(row.param.name); });

TEST(LoginThrottle, TheConnectionsOwnFailuresRaiseTheDelay) {
    qint64 now = 0;
    LoginThrottle throttle(caseSettings(), [&] { return now; });
    // Another user each time: only the connection's own count makes it grow.
    EXPECT_EQ(throttle.failed(QStringLiteral("u1"), kA, 3), 400);
}

TEST(LoginThrottle, InventedUserNamesDoNotGrowWithoutEnd) {
    qint64 now = 0;
    LoginThrottleSettings s = caseSettings();
    s.failuresPerAddress = 1000000;
    LoginThrottle throttle(s, [&] { return now; });
    for (int i = 0; i < 50000; ++i) {
        now = i;
        throttle.failed(QStringLiteral("u%1").arg(i), kA, 1);
    }
    // The most recent names are still counted.
    now = 50000;
    for (int i = 0; i < 3; ++i) {
        throttle.failed(QStringLiteral("u49999"), kA, 1);
    }
    EXPECT_FALSE(throttle.refusal(QStringLiteral("u49999"), kA).isEmpty());
}

// The admission's choices, without sockets.
TEST(ConnectionAdmission, EvictsTheLongestSilentPendingConnectionOfTheSameAddress) {
    ConnectionAdmission admission({10, 10, 2, 0});
    auto first = admission.admit(kA);
    auto second = admission.admit(kA);
    ASSERT_TRUE(first && second);
    first->idleSince = ConnectionAdmission::now() - 5000;
    auto fromB = admission.admit(kB);
    ASSERT_TRUE(fromB);
    auto third = admission.admit(kA);
    ASSERT_TRUE(third);
    EXPECT_TRUE(first->evicted);
    EXPECT_FALSE(second->evicted);
    EXPECT_FALSE(fromB->evicted);
    EXPECT_EQ(admission.pending(), 3);
}

TEST(ConnectionAdmission, RefusesWhenEveryPendingConnectionIsBusyOrFresh) {
    ConnectionAdmission admission({10, 2, 2, 60000});
    auto first = admission.admit(kA);
    auto second = admission.admit(kB);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(admission.admit(kA), nullptr); // both younger than a minute
    first->idleSince = ConnectionAdmission::now() - 120000;
    first->busy = true;
    EXPECT_EQ(admission.admit(kA), nullptr); // the old one is in the middle of its login
    first->busy = false;
    EXPECT_NE(admission.admit(kA), nullptr);
    EXPECT_TRUE(first->evicted);
}

TEST(ConnectionAdmission, SessionsAreCountedApartFromPendingConnections) {
    ConnectionAdmission admission({1, 2, 2, 0});
    auto first = admission.admit(kA);
    auto second = admission.admit(kA);
    using Promotion = ConnectionAdmission::Promotion;
    ASSERT_EQ(admission.promote(*first), Promotion::Done);
    EXPECT_EQ(admission.pending(), 1);
    EXPECT_TRUE(admission.sessionsFull());
    EXPECT_EQ(admission.promote(*second), Promotion::SessionsFull);
    admission.release(*first);
    EXPECT_FALSE(admission.sessionsFull());
    EXPECT_EQ(admission.promote(*second), Promotion::Done);
    // An evicted connection cannot log in afterwards.
    auto third = admission.admit(kA);
    auto fourth = admission.admit(kA);
    third->idleSince = ConnectionAdmission::now() - 1000;
    auto fifth = admission.admit(kA);
    ASSERT_TRUE(fourth && fifth);
    ASSERT_TRUE(third->evicted);
    admission.release(*second);
    EXPECT_EQ(admission.promote(*third), Promotion::Evicted);
}

// One user holds at most her own share of the sessions; a session whose login went
// back gives its place back.
TEST(ConnectionAdmission, SessionsOfOneUserAreBounded) {
    ConnectionAdmission admission({10, 10, 10, 0, 2});
    using Promotion = ConnectionAdmission::Promotion;
    std::vector<std::shared_ptr<ConnectionSlot>> slots;
    for (int i = 0; i < 4; ++i) {
        slots.push_back(admission.admit(kA));
    }
    EXPECT_EQ(admission.promote(*slots[0], QStringLiteral("ana")), Promotion::Done);
    EXPECT_EQ(admission.promote(*slots[1], QStringLiteral(" ANA")), Promotion::Done);
    EXPECT_EQ(admission.promote(*slots[2], QStringLiteral("ana")), Promotion::UserFull);
    EXPECT_EQ(admission.promote(*slots[2], QStringLiteral("luis")), Promotion::Done);
    admission.demote(slots[1]);
    EXPECT_EQ(admission.pending(), 2);
    EXPECT_EQ(admission.promote(*slots[3], QStringLiteral("ana")), Promotion::Done);
    admission.release(*slots[0]);
    EXPECT_EQ(admission.promote(*slots[1], QStringLiteral("ana")), Promotion::Done);
    EXPECT_EQ(admission.sessions(), 3);
}

} // namespace
} // namespace tarvik::appserver::net
