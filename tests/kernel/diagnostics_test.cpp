// The diagnostics channel: which messages the levels let through, the sink, and QX_LOG.
#include <qx/diagnostics.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

namespace {

// Holds its strings by value, so a record stays readable after the sink call that made it, and
// comparing it with a literal compares text rather than addresses.
struct Captured {
    QXLOGLEVEL level;
    std::string part;
    std::string message;
};

// SetUp hands the fixture to the channel as the sink's context, so what a test logs lands in its
// own m_seen.
class DiagnosticsTest : public testing::Test {
protected:
    void SetUp() override { qxSetLogSink(&DiagnosticsTest::Sink, this); }
    void TearDown() override {
        // The sink is taken away before the fixture goes, since it points at this object. QX_LOG
        // is cleared before the levels are reset, because a null specification reads the variable
        // again and would carry its value into the next test.
        qxSetLogSink(nullptr, nullptr);
        unsetenv("QX_LOG");
        qxSetLogLevels(nullptr);
    }
    static void CALLBACK Sink(void* context, QXLOGLEVEL level, const char* part,
                              const char* message) {
        static_cast<DiagnosticsTest*>(context)->m_seen.push_back({level, part, message});
    }
    std::vector<Captured> m_seen;
};

TEST_F(DiagnosticsTest, LevelsLetThroughWhatTheyName) {
    struct Case {
        const char* spec;
        QXLOGLEVEL level;
        const char* part;
        bool shown;
    } cases[] = {
        // By default only warnings and errors are shown.
        {"", QXLOG_ERROR, "registry", true},
        {"", QXLOG_WARNING, "registry", true},
        {"", QXLOG_INFO, "registry", false},
        {"", QXLOG_DEBUG, "registry", false},
        {"debug", QXLOG_DEBUG, "fonts", true},
        {"error", QXLOG_WARNING, "fonts", false},
        {"off", QXLOG_ERROR, "fonts", false},
        // A part's own level overrides the default, for that part only; names fold case.
        {"registry:debug", QXLOG_DEBUG, "registry", true},
        {"registry:debug", QXLOG_DEBUG, "fonts", false},
        {"REGISTRY:DEBUG", QXLOG_DEBUG, "registry", true},
        {"error, fonts:info", QXLOG_INFO, "fonts", true},
        {"error, fonts:info", QXLOG_WARNING, "registry", false},
        {"fonts:off", QXLOG_ERROR, "fonts", false},
    };
    // Each row replaces the levels of the row before. With "error, fonts:info" an info message
    // from fonts is shown, while a warning from registry falls under the error default and is held
    // back.
    for (const Case& c : cases) {
        ASSERT_TRUE(qxSetLogLevels(c.spec)) << c.spec;
        m_seen.clear();
        qxLog(c.level, c.part, "value %d", 7);
        EXPECT_EQ(qxLogEnabled(c.level, c.part), c.shown ? TRUE : FALSE) << c.spec;
        // Stops the test on a wrong count, so m_seen[0] below is not read from an empty list.
        ASSERT_EQ(m_seen.size(), c.shown ? 1u : 0u) << c.spec << " " << c.part;
        if (c.shown) {
            EXPECT_EQ(m_seen[0].level, c.level);
            EXPECT_EQ(m_seen[0].part, c.part);
            EXPECT_EQ(m_seen[0].message, "value 7");
        }
    }
}

TEST_F(DiagnosticsTest, AMalformedSpecificationLeavesTheLevelsAsTheyWere) {
    ASSERT_TRUE(qxSetLogLevels("debug"));
    // In the last string the valid "debug" does not save the bad entry before it: the whole
    // specification is refused.
    for (const char* bad : {"loud", "registry:", ":debug", "registry:loud,debug"})
        EXPECT_FALSE(qxSetLogLevels(bad)) << bad;
    EXPECT_TRUE(qxLogEnabled(QXLOG_DEBUG, "registry"));
}

TEST_F(DiagnosticsTest, TheVariableIsReadWhenTheLevelsAreReset) {
    setenv("QX_LOG", "modules:debug", 1);
    ASSERT_TRUE(qxSetLogLevels(nullptr));
    EXPECT_TRUE(qxLogEnabled(QXLOG_DEBUG, "modules"));
    // A part the variable does not name keeps the default, which hides info.
    EXPECT_FALSE(qxLogEnabled(QXLOG_INFO, "registry"));
}

// The platform's own messages come through the channel: a library that cannot be loaded.
TEST_F(DiagnosticsTest, APlatformFailureIsReportedThroughTheSink) {
    // The empty specification still lets warnings through, which is the level expected below.
    ASSERT_TRUE(qxSetLogLevels(""));
    EXPECT_EQ(LoadLibraryA("/nonexistent/libnothing.so"), nullptr);
    ASSERT_EQ(m_seen.size(), 1u);
    EXPECT_EQ(m_seen[0].part, "modules");
    EXPECT_EQ(m_seen[0].level, QXLOG_WARNING);
    EXPECT_NE(m_seen[0].message.find("libnothing.so"), std::string::npos) << m_seen[0].message;
}

} // namespace
