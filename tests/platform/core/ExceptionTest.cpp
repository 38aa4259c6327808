/*
 * Checks that rethrowWithContext puts a prefix and a suffix around the message of the exception
 * being handled and throws it on with its own kind and data. A helper template throws the failure
 * it is given, catches it by the std base and makes the call, so the tests look just at what comes
 * out. EAbort keeps its message unchanged, while std::runtime_error and std::bad_alloc come out as
 * project exceptions.
 */
#include "platform/core/Exception.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace tarvik {
namespace {

// Like a server error: a kind of its own with more than the message.
class EWithDetail : public EDatabaseError {
public:
    EWithDetail(QString message, QString detail)
        : EDatabaseError(std::move(message)), m_detail(std::move(detail)) {}
    const QString& detail() const { return m_detail; }

private:
    QString m_detail;
};

template <typename Failure>
void failWithContext(Failure failure) {
    try {
        // A throw uses the static type, hence the template: a parameter of a base type would slice
        // off m_detail.
        throw failure;
    } catch (const std::exception&) {
        rethrowWithContext(QStringLiteral("Al exportar: "), QStringLiteral(" (sin cambios)"));
    }
}

TEST(RethrowWithContext, KeepsTheKindAndWhatItCarries) {
    try {
        failWithContext(EWithDetail(QStringLiteral("clave repetida"), QStringLiteral("23505")));
        ADD_FAILURE() << "nothing thrown";
    } catch (const EWithDetail& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Al exportar: clave repetida (sin cambios)"));
        EXPECT_EQ(QString::fromUtf8(e.what()), e.message());
        EXPECT_EQ(e.detail(), QStringLiteral("23505"));
    }
}

TEST(RethrowWithContext, AnAbortStaysSilentAndForeignFailuresBecomeOurs) {
    EXPECT_THROW(failWithContext(EAbort()), EAbort);
    try {
        failWithContext(EAbort());
    } catch (const EAbort& e) {
        EXPECT_EQ(e.message(), EAbort().message());
    }
    try {
        failWithContext(std::runtime_error("disco lleno"));
        ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Al exportar: disco lleno (sin cambios)"));
    }
    EXPECT_THROW(failWithContext(std::bad_alloc()), EOutOfMemory);
}

} // namespace
} // namespace tarvik
